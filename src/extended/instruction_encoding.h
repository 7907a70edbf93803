#pragma once
// The instructions of the extended language over the opcode table: every
// operand is an expression, a register or pair operand too (`PTR EQU H`
// then `MOV A,PTR`); a value no register has is an error. Always exactly
// the instruction's length in bytes, faulty or not, so the layout never
// depends on an operand.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "extended/column_range.h"
#include "extended/expression.h"
#include "extended/line_split.h"

namespace pellux {
struct Opcode;
}

namespace pellux::extended {

struct OperandProblem {
    std::string message;
    ColumnRange columns;
};

struct EncodedInstruction {
    std::vector<std::uint8_t> bytes;
    std::vector<OperandProblem> errors;
    // A register name used where the instruction wants a number (-W).
    std::vector<ColumnRange> registersAsNumbers;
};

// The message of an expression fault, for every caller alike.
OperandProblem expressionProblem(const ExpressionError& error);

// The row of a mnemonic (canonical), or nullptr when it is no instruction.
const Opcode* findInstruction(std::string_view canonicalMnemonic);

EncodedInstruction encodeInstruction(const Opcode& opcode, std::string_view line, std::span<const Field> operands,
                                     ColumnRange keyword, const ExpressionContext& context);
// The same into `into`, emptied first, its lists keeping their room.
void encodeInstruction(const Opcode& opcode, std::string_view line, std::span<const Field> operands,
                       ColumnRange keyword, const ExpressionContext& context, EncodedInstruction& into);

// The first byte of an instruction written as text (`DI`, `MVI A,5`), for
// a parenthesized instruction in an expression.
class InstructionFirstBytes final : public InstructionBytes {
public:
    explicit InstructionFirstBytes(const NameLookup& names) : names_(names) {}
    std::optional<std::uint8_t> firstByte(std::string_view instruction) const override;

private:
    const NameLookup& names_;
};

}  // namespace pellux::extended
