/*
 * Turns one split statement into object bytes. encodeStatement looks the mnemonic up and hands a
 * directive to its handler; for an instruction it advances the location counter in both passes
 * and, in pass 2, builds an InstructionEncoder. The constructor evaluates both operand fields and
 * reserves the opcode byte, then encode() picks the method of the instruction's class, which fills
 * that byte and appends what follows it. Faulty operands are reported but still yield the full
 * length, so the bytes keep step with the counter.
 */
#include "encoding/instruction_encoder.h"

#include "core/numeric.h"
#include "encoding/directives.h"
#include "encoding/opcode_table.h"
#include "source/statement_fields.h"
#include "symbols/operand_evaluation.h"

namespace pellux {

namespace {

// The evaluation of an instruction's field; with the warnings on, kept for
// them as the index-th of the line, its facts told straight into the record
// (a function of its own around the call cost 19 instructions a field).
inline void evaluateField(Operand& operand, const EvaluationContext& evaluation, RecordedEvaluations* recorded,
                          int index) {
    if (recorded == nullptr) {
        evaluateOperand(operand, evaluation);
        return;
    }
    RecordedEvaluation& record = recorded->at[index];
    // Saved before the call, since the evaluation can change operandText; textAfter keeps what it
    // became.
    record.seen.field = operand.operandText;
    evaluateOperandWithFacts(operand, evaluation, record.seen.facts);
    record.textAfter = operand.operandText;
    record.seen.kind = operand.operandKind;
    record.seen.value = operand.operandValue;
    recorded->count = index + 1;
}

// Working values of one instruction.
struct Operands {
    // Copies of both results, as the second evaluation overwrites the first in line_.operand.
    float value1 = 0.0f;
    OperandKind kind1 = OperandKind::None;
    float value2 = 0.0f;
    OperandKind kind2 = OperandKind::None;
};

// One instruction of pass 2: its operands, its bytes, its faults.
class InstructionEncoder {
public:
    InstructionEncoder(StatementContext& context, const Opcode& opcode)
        : line_(context.line),
          faults_(context.faults),
          base_(static_cast<float>(opcode.base)),
          baseCode_(opcode.base),
          length_(opcode.length) {
        // The counter is already past the instruction: for 3 bytes at 100H it stands at 103H, and
        // taking off the length gives 100H for "$".
        const EvaluationContext evaluation = context.evaluation(length_);
        RecordedEvaluations* const recorded = context.recorded;
        if (recorded) {
            // The warnings compare this address to tell whether the record belongs to their
            // statement.
            recorded->statementAddress = evaluation.statementAddress;
            recorded->opcode = &opcode;
            recorded->mnemonic = line_.mnemonicField;
        }
        // The order matters: an operand without a value of its own can take over the one an
        // earlier operand left in line_.operand.
        line_.operand.operandText = line_.operand1Field;
        evaluateField(line_.operand, evaluation, recorded, 0);
        op_.value1 = line_.value1 = line_.operand.operandValue;
        op_.kind1 = line_.operand.operandKind;
        line_.operand.operandText = line_.operand2Field;
        evaluateField(line_.operand, evaluation, recorded, 1);
        op_.value2 = line_.operand.operandValue;
        op_.kind2 = line_.operand.operandKind;
        // Holds the place of the opcode: setOpcodeByte overwrites index 0, so objectBytes must be
        // empty when the encoder is built.
        appendObjectByte(line_, 0);
    }

    void encode(InstructionClass instructionClass) {
        switch (instructionClass) {
        case InstructionClass::MoveRegisters: moveRegisters(); break;
        case InstructionClass::DestinationRegister: destinationRegister(); break;
        case InstructionClass::RegisterPair: registerPair(); break;
        case InstructionClass::NoRegister: noRegister(); break;
        case InstructionClass::IndirectPair: indirectPair(); break;
        case InstructionClass::SourceRegister: sourceRegister(); break;
        case InstructionClass::Restart: restart(); break;
        case InstructionClass::StackPair: stackPair(); break;
        case InstructionClass::Directive: break;
        }
    }

private:
    // About the operand evaluated last, or the line when there is none.
    void report(const char* message) { faults_.reportErrorIn(line_.operand.operandText, message); }
    void setOpcodeByte(float value) { line_.objectBytes[0] = lowByte(value); }

    // Any kind but Byte is reported and stored as 0, so that the instruction keeps its length.
    void emitByteOperand(OperandKind kind) {
        if (kind != OperandKind::Byte) {
            report("Operand value too large for 1-byte");
            line_.value1 = 0.0f;
        }
        appendObjectByte(line_, lowByte(line_.value1));
    }

    // The immediate is taken from line_.value1, which the caller must have set to the right
    // operand; with length 1 nothing is appended.
    void immediateStep(OperandKind kind) {
        if (length_ == 2) emitByteOperand(kind);
        if (length_ == 3) emitWordOperand(line_);
    }

    void surplusCheck() {
        if (!line_.operand2Field.empty()) faults_.reportErrorIn(line_.operand2Field, "Too many operands");
    }

    // MOV E,M gives 64 + 8 * 3 + 6 = 94 (5EH).
    void moveRegisters() {
        if (op_.kind1 != OperandKind::Register || op_.kind2 != OperandKind::Register)
            report("Incorrect register definition in operand");
        setOpcodeByte((base_ + 8.0f * op_.value1) + op_.value2);
    }

    void destinationRegister() {
        if (op_.kind1 != OperandKind::Register) {
            report("Incorrect destination register specified");
            // Zeros stand in for the immediate: one for MVI, none for INR and DCR.
            for (int i = 1; i < length_; ++i) appendObjectByte(line_, 0);
            return;
        }
        setOpcodeByte(base_ + 8.0f * op_.value1);
        line_.value1 = op_.value2;
        immediateStep(op_.kind2);
    }

    // LXI H gives 1 + 16 * 2 = 33 (21H), followed by the word of the second operand.
    void registerPair() {
        const int pair = decodeRegisterPair(line_.operand1Field);
        if (pair > 3) {
            report("Invalid register pair specified");
            // PSW (4) and unknown names (5) fall back to the bare base opcode, with the first
            // operand as the immediate, since value1 has not been switched to the second yet.
            noRegister();
            return;
        }
        setOpcodeByte(base_ + 16.0f * static_cast<float>(pair));
        line_.value1 = op_.value2;
        if (line_.operand2Field.empty() && length_ > 1) report("Missing 2nd operand");
        immediateStep(op_.kind2);
    }

    void noRegister() {
        setOpcodeByte(static_cast<float>(baseCode_));
        if (length_ == 2 || length_ == 3) {
            if (line_.operand1Field.empty()) report("Missing operand");
            immediateStep(op_.kind1);
        }
        surplusCheck();
    }

    // STAX D gives 2 + 16 = 18 (12H). Only B and D are accepted, but the byte is written after a
    // report too.
    void indirectPair() {
        const int pair = decodeRegisterPair(line_.operand1Field);
        if (pair > 1) report("Invalid register pair specified");
        setOpcodeByte(base_ + 16.0f * static_cast<float>(pair));
        surplusCheck();
    }

    void sourceRegister() {
        if (op_.kind1 != OperandKind::Register) report("Incorrect register definition in operand");
        setOpcodeByte(base_ + op_.value1);
        surplusCheck();
    }

    // RST 7 gives 199 + 56 = 255 (FFH); outside the range the base stands, which is RST 0.
    void restart() {
        if (op_.value1 >= 0.0f && op_.value1 < 8.0f) {
            setOpcodeByte(base_ + 8.0f * op_.value1);
        } else {
            report("Operand not within range of 0 to 7");
            setOpcodeByte(base_);
        }
        surplusCheck();
    }

    void stackPair() {
        int pair = decodeRegisterPair(line_.operand1Field);
        if (pair == 3 || pair == 5) {
            report("Invalid register pair specified");
            setOpcodeByte(base_);
        } else {
            // PSW takes the place that SP has in the other pair instructions: PUSH PSW gives 197 +
            // 16 * 3 = 245 (F5H).
            if (pair == 4) pair = 3;
            setOpcodeByte(base_ + 16.0f * static_cast<float>(pair));
        }
        surplusCheck();
    }

    CurrentLine& line_;
    FaultReporter& faults_;
    const float base_;
    const int baseCode_;
    const int length_;
    Operands op_;
};

}  // namespace

// Keeps objectCount equal to the number of bytes; code that pushes to objectBytes directly would
// break that.
void appendObjectByte(CurrentLine& line, std::uint8_t byte) {
    line.objectBytes.push_back(byte);
    line.objectCount = static_cast<std::int32_t>(line.objectBytes.size());
}

// The position in the list is the code. The text must match exactly, so an empty field gives 5 as
// well.
int decodeRegisterPair(std::string_view operandField) {
    static constexpr const char* kPairs[] = {"B", "D", "H", "SP", "PSW"};
    for (int code = 0; code < 5; ++code)
        if (operandField == kPairs[code]) return code;
    return 5;
}

// 1234H becomes 34H, 12H. Unlike emitByteOperand it does not look at the operand's kind.
void emitWordOperand(CurrentLine& line) {
    const std::uint16_t word = lowWord(line.value1);
    appendObjectByte(line, static_cast<std::uint8_t>(word & 0xFF));
    appendObjectByte(line, static_cast<std::uint8_t>(word >> 8));
}

void encodeStatement(StatementContext& context) {
    CurrentLine& line = context.line;
    // Set first, so that a line with an unknown mnemonic is listed without address or bytes; such
    // a line leaves the counter alone too.
    line.listingMode = ListingMode::SourceOnly;
    const Opcode* opcode = findOpcode(line.mnemonicField);
    if (opcode == nullptr) {
        context.faults.reportErrorWith(line.mnemonicField, [&line] {
            return "Syntax Error: " + std::string(line.mnemonicField) + " unknown op-code";
        });
        return;
    }
    line.listingMode = ListingMode::AddressAndBytes;
    const int length = opcode->length;
    const int base = opcode->base;
    if (length == 0) {
        // An instruction's operands wait for pass 2; a directive's are read
        // now. DB and DW scan their lists themselves from the statement,
        // which splitting has folded already.
        const auto code = static_cast<DirectiveCode>(base);
        // Must come before the handler runs, because it reads the operand fields and pass 1 may
        // have split the line only up to the mnemonic.
        if (context.run.pass == 1 && code != DirectiveCode::DB && code != DirectiveCode::DW) cutOperandFields(line);
        runDirective(context, code);
        return;
    }
    // Done ahead of the pass test, so that both passes count the same addresses, and ahead of the
    // encoder, which subtracts the length again.
    context.run.locationCounter.advance(length);
    if (context.run.pass == 1) return;
    InstructionEncoder(context, *opcode).encode(opcode->instructionClass);
}

}  // namespace pellux
