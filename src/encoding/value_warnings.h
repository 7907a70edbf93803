#pragma once
// The warnings of a value as a statement takes it: a register, a text or a
// borrowed value where a number is wanted, a fraction rounded, a word cut
// to 16 bits, a location counter past 0FFFFH, DS backwards. For the replay
// of statement_warnings; with the warnings off nothing of it runs.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/current_line.h"
#include "core/warnings.h"
#include "encoding/statement_context.h"
#include "symbols/operand_evaluation.h"

namespace pellux {

// A value as the source would write it: a word in hexadecimal, anything
// else in decimal.
std::string valueText(float value);
// Why the value is not the operand's own (empty, a text, failed), or "".
std::string borrowedFrom(const EvaluatedField& operand);
// Where a value that is not the operand's own came from.
std::string sourceOfBorrowed(const EvaluatedField& operand);
WarningCause causeOfBorrowed(const EvaluatedField& operand);

// A register, a text or a borrowed value where a number is wanted; what
// names what takes it ("the word", "the location counter"), and pass1 is
// added to the message of a borrowed value. True when a warning was due.
bool warnAboutNotANumber(WarningReporter& warnings, const EvaluatedField& operand, const std::string& what,
                         const std::string& pass1 = {});
// The value is a whole number (or not finite): every float from 2^23 up
// is, and below it one the conversion to an integer keeps. As nearbyint
// does, with no call into the library.
inline bool isWholeValue(float value) {
    return !(std::fabs(value) < 8388608.0f) || static_cast<float>(static_cast<std::int32_t>(value)) == value;
}
// An immediate byte or a DB byte: inlined, as nearly every one is whole.
[[gnu::noinline]] void warnAboutFractionalByte(WarningReporter& warnings, const EvaluatedField& operand);
inline void warnAboutByte(WarningReporter& warnings, const EvaluatedField& operand) {
    if (operand.kind == OperandKind::Byte && !isWholeValue(operand.value)) warnAboutFractionalByte(warnings, operand);
}
// A word (an immediate, DW) or the END start address.
void warnAboutWord(WarningReporter& warnings, const EvaluatedField& operand, const std::string& what);
void warnAboutRestart(WarningReporter& warnings, const EvaluatedField& operand);
// pass1: what to add when the value is borrowed (what pass 1 did).
void warnAboutOrigin(WarningReporter& warnings, const EvaluatedField& operand, const std::string& pass1);
void warnAboutStorage(WarningReporter& warnings, const EvaluatedField& operand);

}  // namespace pellux
