#pragma once
// The expressions of the extended language: 16-bit unsigned values, every
// result taken modulo 10000H, eight levels of operators. Names come through
// a lookup, a parenthesized instruction's first byte through the encoder;
// faults come back as values with their columns in the line.
#include <cstdint>
#include <optional>
#include <string_view>

#include "extended/column_range.h"

namespace pellux::extended {

enum class NameState {
    Defined,       // defined above the use in this pass
    Forward,       // defined further down (or, in the first pass, not seen yet)
    Undefined,     // defined nowhere
    SetNotYetSet,  // a SET name used above its first SET
};

struct NameValue {
    NameState state = NameState::Undefined;
    std::uint16_t value = 0;   // of a Forward name: the value an earlier pass gave, or 0
    bool provisional = false;  // a Forward name no pass has given a value yet
};

class NameLookup {
public:
    virtual ~NameLookup() = default;
    // name is canonical (words.h): upper case, no $; never a register name.
    virtual NameValue lookup(std::string_view name) const = 0;
};

class InstructionBytes {
public:
    virtual ~InstructionBytes() = default;
    // The first byte of the instruction, its text as written (`DI`, `mvi a,5`),
    // or nothing when the text is not a valid instruction.
    virtual std::optional<std::uint8_t> firstByte(std::string_view instruction) const = 0;
};

enum class ExpressionFault {
    Syntax,
    DivisionByZero,
    BadNumber,             // a digit the base does not have
    NumberTooLarge,        // above 0FFFFH
    BadCharacterConstant,  // '' or more than two characters
    UndefinedName,
    MustBeDefinedBeforeUse,  // a Forward name where the value decides the layout
    SetUsedBeforeSet,
    BadInstruction,  // a parenthesized instruction the encoder rejects
    TooDeeplyNested,
    ByteDoesNotFit,  // evaluateByte only
};

struct ExpressionError {
    ExpressionFault fault;
    ColumnRange columns;
};

// The message of a fault, as the listing shows it.
std::string_view faultMessage(ExpressionFault fault);

struct ExpressionContext {
    const NameLookup& names;
    std::uint16_t address = 0;                       // $: the address of the statement's first byte
    const InstructionBytes* instructions = nullptr;  // none: every parenthesized instruction is BadInstruction
    bool demandDefined = false;                      // ORG, DS, IF, REPT and the EQU/SET names they use
};

struct ExpressionResult {
    std::uint16_t value = 0;  // 0 when error is set (ByteDoesNotFit: the low 8 bits)
    bool usesForwardName = false;
    bool provisional = false;  // depends on a value no pass has given yet
    // The first register name used in the expression (for the warning where
    // a number is wanted); nothing when none was.
    std::optional<ColumnRange> registerName;
    std::optional<ExpressionError> error;  // the first fault found
};

// The expression in columns `expression` of line. NUL takes the rest of the
// expression as raw text: 0FFFFH when it is blank, else 0.
ExpressionResult evaluateExpression(std::string_view line, ColumnRange expression, const ExpressionContext& context);
inline ExpressionResult evaluateExpression(std::string_view text, const ExpressionContext& context) {
    return evaluateExpression(text, {0, text.size()}, context);
}

// 0..0FFH and 0FF00H..0FFFFH (-256..-1) fit in a byte.
inline bool fitsInByte(std::uint16_t value) { return value <= 0xFF || value >= 0xFF00; }
// evaluateExpression for a byte operand: the low 8 bits, and ByteDoesNotFit
// for a settled value that does not fit.
ExpressionResult evaluateByte(std::string_view line, ColumnRange expression, const ExpressionContext& context);

}  // namespace pellux::extended
