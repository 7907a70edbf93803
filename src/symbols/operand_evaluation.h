#pragma once
#include <string_view>

#include "core/current_line.h"
#include "core/fault_reporter.h"
#include "symbols/cross_reference_recorder.h"
#include "symbols/symbol_table.h"

namespace pellux {

// How an operand with an operator was taken, for the warnings: its two
// terms with the kind and value each gave. op is 0 for an operand without
// operator, and then the rest is not told (not even cleared); a term that
// was not evaluated keeps kind None.
struct OperandFacts {
    char op = 0;
    std::string_view leftText;
    std::string_view rightText;
    OperandKind leftKind = OperandKind::None;
    OperandKind rightKind = OperandKind::None;
    float leftValue = 0.0f;
    float rightValue = 0.0f;
};

// What an evaluation reads besides the operand.
struct EvaluationContext {
    const SymbolTable& symbols;
    // The value of "$": the address of the statement's first byte.
    float statementAddress;
    FaultReporter& faults;
    // Uses of labels, for the cross-reference file; none when not wanted.
    CrossReferenceRecorder* uses = nullptr;
};

// Evaluates operandText (one term, or two terms joined by one of + - * / @)
// into operandValue and operandKind; after a failed term operandText is that
// term. True when the evaluation wrote operandValue: an empty operand, a
// text and a failed term leave the value of the evaluation before.
bool evaluateOperand(Operand& operand, const EvaluationContext& context);
// The same evaluation, telling how it took the terms (for the warnings).
bool evaluateOperandWithFacts(Operand& operand, const EvaluationContext& context, OperandFacts& facts);

struct NumberParse {
    bool isNumber = false;
    float numberValue = 0.0f;
};
// Reads text as a decimal, hexadecimal (H) or binary (B) number; a number
// beyond -65536..65535 is reported.
NumberParse parseNumber(std::string_view text, FaultReporter& faults);

}  // namespace pellux
