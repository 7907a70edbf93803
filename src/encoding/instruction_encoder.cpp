#include "encoding/instruction_encoder.h"

#include "core/numeric.h"
#include "encoding/directives.h"
#include "encoding/opcode_table.h"
#include "output/diagnostics.h"
#include "source/statement_fields.h"
#include "symbols/operand_evaluation.h"

namespace pellux {

namespace {

// Working values of one instruction.
struct Operands {
    float value1 = 0.0f;
    OperandKind kind1 = OperandKind::None;
    float value2 = 0.0f;
    OperandKind kind2 = OperandKind::None;
};

void report(AssemblyState& state, const char* message) {
    state.line.errorMessage = message;
    reportError(state);
}

void setOpcodeByte(AssemblyState& state, float value) { state.line.objectBytes[0] = lowByte(value); }

void emitByteOperand(AssemblyState& state, OperandKind kind1) {
    if (kind1 != OperandKind::Byte) {
        report(state, "Operand value too large for 1-byte");
        state.line.value1 = 0.0f;
    }
    appendObjectByte(state, lowByte(state.line.value1));
}

void immediateStep(AssemblyState& state, int length, OperandKind kind1) {
    if (length == 2) emitByteOperand(state, kind1);
    if (length == 3) emitWordOperand(state);
}

void surplusCheck(AssemblyState& state) {
    if (!state.line.operand2Field.empty()) report(state, "Too many operands");
}

void encodeNoRegister(AssemblyState& state, int base, int length, OperandKind kind1) {
    setOpcodeByte(state, static_cast<float>(base));
    if (length == 2 || length == 3) {
        if (state.line.operand1Field.empty()) report(state, "Missing operand");
        immediateStep(state, length, kind1);
    }
    surplusCheck(state);
}

void encodeInstruction(AssemblyState& state, InstructionClass instructionClass, int base, int length) {
    CurrentLine& line = state.line;
    Operands op;
    line.operandText = line.operand1Field;
    evaluateOperand(state);
    op.value1 = line.value1 = line.operandValue;
    op.kind1 = line.operandKind;
    line.operandText = line.operand2Field;
    evaluateOperand(state);
    op.value2 = line.operandValue;
    op.kind2 = line.operandKind;

    appendObjectByte(state, 0);
    const float fbase = static_cast<float>(base);

    switch (instructionClass) {
    case InstructionClass::MoveRegisters:
        if (op.kind1 != OperandKind::Register || op.kind2 != OperandKind::Register)
            report(state, "Incorrect register definition in operand");
        setOpcodeByte(state, (fbase + 8.0f * op.value1) + op.value2);
        break;

    case InstructionClass::DestinationRegister:
        if (op.kind1 != OperandKind::Register) {
            report(state, "Incorrect destination register specified");
            for (int i = 1; i < length; ++i) appendObjectByte(state, 0);
            break;
        }
        setOpcodeByte(state, fbase + 8.0f * op.value1);
        line.value1 = op.value2;
        immediateStep(state, length, op.kind2);
        break;

    case InstructionClass::RegisterPair: {
        const int pair = decodeRegisterPair(state);
        if (pair > 3) {
            report(state, "Invalid register pair specified");
            encodeNoRegister(state, base, length, op.kind1);
            break;
        }
        setOpcodeByte(state, fbase + 16.0f * static_cast<float>(pair));
        line.value1 = op.value2;
        if (line.operand2Field.empty() && length > 1) report(state, "Missing 2nd operand");
        immediateStep(state, length, op.kind2);
        break;
    }

    case InstructionClass::NoRegister:
        encodeNoRegister(state, base, length, op.kind1);
        break;

    case InstructionClass::IndirectPair: {
        const int pair = decodeRegisterPair(state);
        if (pair > 1) report(state, "Invalid register pair specified");
        setOpcodeByte(state, fbase + 16.0f * static_cast<float>(pair));
        surplusCheck(state);
        break;
    }

    case InstructionClass::SourceRegister:
        if (op.kind1 != OperandKind::Register) report(state, "Incorrect register definition in operand");
        setOpcodeByte(state, fbase + op.value1);
        surplusCheck(state);
        break;

    case InstructionClass::Restart:
        if (op.value1 >= 0.0f && op.value1 < 8.0f) {
            setOpcodeByte(state, fbase + 8.0f * op.value1);
        } else {
            report(state, "Operand not within range of 0 to 7");
            setOpcodeByte(state, fbase);
        }
        surplusCheck(state);
        break;

    case InstructionClass::StackPair: {
        int pair = decodeRegisterPair(state);
        if (pair == 3 || pair == 5) {
            report(state, "Invalid register pair specified");
            setOpcodeByte(state, fbase);
        } else {
            if (pair == 4) pair = 3;
            setOpcodeByte(state, fbase + 16.0f * static_cast<float>(pair));
        }
        surplusCheck(state);
        break;
    }

    case InstructionClass::Directive:
        break;
    }
}

}  // namespace

void appendObjectByte(AssemblyState& state, std::uint8_t byte) {
    state.line.objectBytes.push_back(byte);
    state.line.objectCount = static_cast<std::int32_t>(state.line.objectBytes.size());
}

int decodeRegisterPair(const AssemblyState& state) {
    static constexpr const char* kPairs[] = {"B", "D", "H", "SP", "PSW"};
    for (int code = 0; code < 5; ++code)
        if (state.line.operand1Field == kPairs[code]) return code;
    return 5;
}

void emitWordOperand(AssemblyState& state) {
    const std::uint16_t word = lowWord(state.line.value1);
    appendObjectByte(state, static_cast<std::uint8_t>(word & 0xFF));
    appendObjectByte(state, static_cast<std::uint8_t>(word >> 8));
}

void encodeStatement(AssemblyState& state) {
    CurrentLine& line = state.line;
    line.listingMode = ListingMode::SourceOnly;
    lookupOpcode(state);
    if (!line.found) {
        if (state.run.pass == 2) {
            line.errorMessage = "Syntax Error: " + std::string(line.mnemonicField) + " unknown op-code";
            reportError(state);
        }
        return;
    }
    line.listingMode = ListingMode::AddressAndBytes;
    const auto slot = static_cast<std::size_t>(line.opcodeIndex);
    const int length = state.opcodes.opcodeLengths[slot];
    const int base = state.opcodes.opcodeValues[slot];
    if (length == 0) {
        // An instruction's operands wait for pass 2; a directive's are read
        // now. DB and DW scan their lists themselves from the statement,
        // which splitting has folded already.
        const auto code = static_cast<DirectiveCode>(base);
        if (state.run.pass == 1 && code != DirectiveCode::DB && code != DirectiveCode::DW) cutOperandFields(state);
        runDirective(state, code);
        return;
    }
    state.run.locationCounter += static_cast<float>(length);
    if (state.run.pass == 1) return;
    encodeInstruction(state, static_cast<InstructionClass>(state.opcodes.opcodeClasses[slot]), base, length);
}

}  // namespace pellux
