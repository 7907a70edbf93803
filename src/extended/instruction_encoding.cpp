/*
 * Turns an opcode and its operand fields into instruction bytes, with problems and registers used
 * as numbers listed beside them. Register operands are evaluated, checked against the set their
 * class allows and merged into the first byte; a number operand follows as one or two bytes.
 * Encoding goes on after an error, so the byte count stays that of the opcode. The same path
 * serves an instruction in parentheses, which is split and encoded by itself for its first byte.
 */
#include "extended/instruction_encoding.h"

#include "encoding/opcode_table.h"
#include "extended/words.h"

namespace pellux::extended {

namespace {

// Which values a register operand may have: 0 to 7 for Single and Restart, 0, 2, 4 or 6 for Pair
// and StackPair, 0 or 2 for IndirectPair.
enum class RegisterSet { Single, Pair, StackPair, IndirectPair, Restart };

// Holds references to the context and the result of one encodeInstruction call and must not
// outlive them.
struct Encoder {
    std::string_view line;
    const ExpressionContext& context;
    EncodedInstruction& result;

    void fault(std::string message, ColumnRange columns) { result.errors.push_back({std::move(message), columns}); }

    // A register, pair or restart number from its expression; 0 after a fault.
    unsigned code(const Field& operand, RegisterSet set) {
        unsigned v = 0;
        // A register written as such is its own value (no other name can be).
        if (const WordFacts word = isName(operand.text) ? wordFacts(operand.text) : WordFacts{};
            word.registerCode >= 0) {
            v = static_cast<unsigned char>(word.registerCode);
        } else {
            // Another operand may be an expression that gives the register's number, so 1+1 means
            // the same as the register with code 2.
            const ExpressionResult value = evaluateExpression(line, operand.columns, context);
            if (value.error) {
                result.errors.push_back(expressionProblem(*value.error));
                // The 0 keeps the other bits of the first byte intact, and returning here avoids a
                // second error from the range check.
                return 0;
            }
            v = value.value;
        }
        switch (set) {
        case RegisterSet::Single:
        case RegisterSet::Restart:
            if (v <= 7) return v;
            fault(set == RegisterSet::Restart ? "Operand not within range of 0 to 7"
                                              : "Incorrect register definition in operand",
                  operand.columns);
            return 0;
        case RegisterSet::Pair:
        case RegisterSet::StackPair:
            // A pair is given by the even code of its first register and encoded as half of it: 4
            // becomes 2, which the caller shifts to 20H. Odd codes fall through to the fault
            // below.
            if (v <= 6 && v % 2 == 0) return v / 2;
            break;
        case RegisterSet::IndirectPair:
            if (v == 0 || v == 2) return v / 2;
            break;
        }
        fault("Invalid register pair specified", operand.columns);
        return 0;
    }

    void number(const Field& operand, int length) {
        const ExpressionResult value = length == 1 ? evaluateByte(line, operand.columns, context)
                                                   : evaluateExpression(line, operand.columns, context);
        if (value.error) result.errors.push_back(expressionProblem(*value.error));
        if (value.registerName) result.registersAsNumbers.push_back(*value.registerName);
        // Low byte first: 1234H gives 34H, 12H. Bytes are added after a fault too, so the
        // instruction keeps its length.
        result.bytes.push_back(static_cast<std::uint8_t>(value.value & 0xFF));
        if (length == 2) result.bytes.push_back(static_cast<std::uint8_t>(value.value >> 8));
    }
};

// How many operands each class takes, and which of them are registers.
int operandCount(const Opcode& opcode) {
    // A length above 1 means a number follows, which adds one operand to the classes that come
    // both with and without it.
    switch (opcode.instructionClass) {
    case InstructionClass::MoveRegisters: return 2;
    case InstructionClass::DestinationRegister:
    case InstructionClass::RegisterPair: return opcode.length == 1 ? 1 : 2;
    case InstructionClass::NoRegister: return opcode.length == 1 ? 0 : 1;
    default: return 1;
    }
}

}  // namespace

OperandProblem expressionProblem(const ExpressionError& error) {
    return {std::string(faultMessage(error.fault)), error.columns};
}

// A table entry of length 0 counts as no instruction, so callers get null for it just as for an
// unknown mnemonic.
const Opcode* findInstruction(std::string_view canonicalMnemonic) {
    const Opcode* opcode = findOpcode(canonicalMnemonic);
    return opcode != nullptr && opcode->length != 0 ? opcode : nullptr;
}

EncodedInstruction encodeInstruction(const Opcode& opcode, std::string_view line, std::span<const Field> operands,
                                     ColumnRange keyword, const ExpressionContext& context) {
    EncodedInstruction encoded;
    encodeInstruction(opcode, line, operands, keyword, context, encoded);
    return encoded;
}

void encodeInstruction(const Opcode& opcode, std::string_view line, std::span<const Field> operands,
                       ColumnRange keyword, const ExpressionContext& context, EncodedInstruction& into) {
    // Cleared first, so one object can serve instruction after instruction without carrying over
    // old bytes or errors.
    into.bytes.clear();
    into.errors.clear();
    into.registersAsNumbers.clear();
    Encoder encoder{line, context, into};
    const int wanted = operandCount(opcode);
    const auto given = static_cast<int>(operands.size());
    const auto base = static_cast<unsigned>(opcode.base);
    unsigned first = base;
    if (given < wanted) {
        // With no operand given the fault points at the keyword, otherwise at the last operand
        // present. The message names the 2nd operand when one of two was given.
        encoder.fault(wanted - given == 1 && given == 1 ? "Missing 2nd operand" : "Missing operand",
                      given == 0 ? keyword : operands.back().columns);
    } else if (given > wanted) {
        // Points at the first operand too many; the ones before it are still encoded.
        encoder.fault("Too many operands", operands[static_cast<std::size_t>(wanted)].columns);
    }
    const auto operand = [&](int index) -> const Field* {
        return index < given ? &operands[static_cast<std::size_t>(index)] : nullptr;
    };
    // A missing operand counts as 0 without a further fault, since its absence is already
    // reported.
    const auto codeOf = [&](int index, RegisterSet set) {
        const Field* field = operand(index);
        return field == nullptr ? 0u : encoder.code(*field, set);
    };
    switch (opcode.instructionClass) {
    case InstructionClass::MoveRegisters:
        // The destination goes to bits 3 to 5 and the source to bits 0 to 2: codes 1 and 2 add 0AH
        // to the base. The check to 7 in code keeps each within its three bits.
        first = base | codeOf(0, RegisterSet::Single) << 3 | codeOf(1, RegisterSet::Single);
        break;
    case InstructionClass::DestinationRegister: first = base | codeOf(0, RegisterSet::Single) << 3; break;
    case InstructionClass::SourceRegister: first = base | codeOf(0, RegisterSet::Single); break;
    case InstructionClass::RegisterPair: first = base | codeOf(0, RegisterSet::Pair) << 4; break;
    case InstructionClass::StackPair: first = base | codeOf(0, RegisterSet::StackPair) << 4; break;
    case InstructionClass::IndirectPair: first = base | codeOf(0, RegisterSet::IndirectPair) << 4; break;
    case InstructionClass::Restart: first = base | codeOf(0, RegisterSet::Restart) << 3; break;
    default: break;
    }
    encoder.result.bytes.push_back(static_cast<std::uint8_t>(first));
    if (opcode.length > 1) {
        // The number is the last operand the class wants: the second after a register, the first
        // where there is none. If it is missing, zeros fill the instruction to its full length.
        const int index = wanted - 1;
        if (const Field* field = operand(index))
            encoder.number(*field, opcode.length - 1);
        else
            encoder.result.bytes.resize(static_cast<std::size_t>(opcode.length), 0);
    }
}

std::optional<std::uint8_t> InstructionFirstBytes::firstByte(std::string_view instruction) const {
    // The text stands alone: a blank in front keeps a first word from
    // reading as a label.
    const std::string text = " " + std::string(instruction);
    const std::vector<Statement> statements = splitLine(text);
    // Text that splits into several statements, or that has a label or a problem, is no single
    // instruction.
    if (statements.size() != 1 || statements[0].problem || !statements[0].label.text.empty()) return std::nullopt;
    const Statement& statement = statements[0];
    const Opcode* opcode = findInstruction(canonicalName(statement.keyword.text));
    if (opcode == nullptr) return std::nullopt;
    // Its operands in the same names, but no instruction inside again.
    const ExpressionContext inner{names_, 0, nullptr, false};
    // The operands have to be encoded even though one byte is kept: registers are part of that
    // byte, and an error in an operand makes the whole instruction invalid.
    const EncodedInstruction encoded =
        encodeInstruction(*opcode, text, statement.operands, statement.keyword.columns, inner);
    if (!encoded.errors.empty()) return std::nullopt;
    // There is a first byte to take, because encodeInstruction adds the opcode byte for each
    // class.
    return encoded.bytes.front();
}

}  // namespace pellux::extended
