#include "encoding/value_warnings.h"

#include <cmath>
#include <string>

#include "core/warning_text.h"
#include "symbols/operand_warnings.h"

namespace pellux {

namespace {

bool isWhole(float value) { return isWholeValue(value); }

std::string quoted(std::string_view text) { return std::string(text); }

// Whether a value the operand has not written itself is what it leaves:
// the left term's value after a right term that failed.
bool keepsLeftTerm(const EvaluatedField& operand) {
    return operand.kind == OperandKind::None && operand.facts.op != 0 && isNumericKind(operand.facts.leftKind);
}

// A word outside -32768..65535 that is a sum or difference of terms of
// which some read as negative (8000H to 0FFFFH): read as unsigned words,
// the terms give a result inside 0..65535, so the low 16 bits are meant.
bool wrapsAsWords(const OperandFacts& facts) {
    if (facts.op != '+' && facts.op != '-') return false;
    const auto unsignedWord = [](float v) { return v < 0.0f && v >= -32768.0f ? double(v) + 65536.0 : double(v); };
    const double l = unsignedWord(facts.leftValue);
    const double r = unsignedWord(facts.rightValue);
    const double result = facts.op == '+' ? l + r : l - r;
    return result >= 0.0 && result <= 65535.0;
}

bool fitsWord(float value, const OperandFacts& facts) {
    return (value >= -32768.0f && value <= 65535.0f) || wrapsAsWords(facts);
}

// makeResult() tells what became of the value; made only for a warning,
// as nearly every value is whole.
template <typename MakeResult>
void warnAboutFraction(WarningReporter& warnings, const EvaluatedField& operand, MakeResult makeResult) {
    if (isWhole(operand.value)) return;
    warnings.warnWith(WarningCause::FractionRounded, operand.field, [&] {
        return quoted(operand.field) + " is " + decimalText(operand.value) + ", not a whole number: " + makeResult();
    });
}

}  // namespace

// A value as the source would write it: a word in hexadecimal, anything
// else in decimal.
std::string valueText(float value) {
    if (isWhole(value) && value >= -32768.0f && value <= 65535.0f) return wordText(value);
    return decimalText(value);
}

// Where the value of an operand came from when it is not the operand's own:
// empty, a text, or a failed evaluation. "" when it is its own.
std::string borrowedFrom(const EvaluatedField& operand) {
    if (operand.field.empty()) return "the operand is empty";
    if (operand.kind == OperandKind::String) return quoted(operand.field) + " is a text, not a number";
    if (operand.kind == OperandKind::None) return "the operand " + quoted(operand.field) + " failed";
    return {};
}

std::string sourceOfBorrowed(const EvaluatedField& operand) {
    return keepsLeftTerm(operand) ? "the value of its left term" : "the value an earlier operand left";
}

WarningCause causeOfBorrowed(const EvaluatedField& operand) {
    return operand.kind == OperandKind::String ? WarningCause::TextAsNumber : WarningCause::BorrowedValue;
}

// A register, a text or a borrowed value where a number is wanted: what of
// it becomes "what" (the word, the location counter...). True when warned.
bool warnAboutNotANumber(WarningReporter& warnings, const EvaluatedField& operand, const std::string& what,
                         const std::string& pass1) {
    if (operand.kind == OperandKind::Register) {
        warnings.warnWith(WarningCause::RegisterAsNumber, operand.field, [&] {
            return quoted(operand.facts.op ? registerTermOf(operand.field, operand.facts) : operand.field) +
                   " is a register, not a number: " + what + " becomes its code, " + valueText(operand.value);
        });
        return true;
    }
    const std::string from = borrowedFrom(operand);
    if (from.empty()) return false;
    warnings.warnWith(causeOfBorrowed(operand), operand.field, [&] {
        return from + ": " + what + " becomes " + valueText(operand.value) + ", " + sourceOfBorrowed(operand) + pass1;
    });
    return true;
}

void warnAboutFractionalByte(WarningReporter& warnings, const EvaluatedField& operand) {
    if (operand.kind != OperandKind::Byte) return;  // reported as a fault
    warnAboutFraction(warnings, operand, [&] {
        const float nearest = std::nearbyint(operand.value);
        return nearest >= 256.0f ? std::string("its nearest integer 256 does not fit a byte, and 00H is stored")
                                 : "the byte stored is " + byteText(operand.value) + ", its nearest integer";
    });
}

void warnAboutWord(WarningReporter& warnings, const EvaluatedField& operand, const std::string& what) {
    if (operand.kind == OperandKind::None) return;  // reported as a fault
    if (warnAboutNotANumber(warnings, operand, what)) return;
    warnAboutFraction(warnings, operand,
                      [&] { return what + " is " + wordText(operand.value) + ", its nearest integer"; });
    // A number written beyond -65536..65535 is reported as a fault already.
    const bool number =
        operand.facts.op == 0 && !operand.field.empty() && operand.field[0] >= '0' && operand.field[0] <= '9';
    if (!number && !fitsWord(operand.value, operand.facts)) {
        warnings.warnWith(WarningCause::ValueCut, operand.field, [&] {
            return quoted(operand.field) + " is " + decimalText(operand.value) +
                   ", which 16 bits do not hold: " + what + " is cut to " + wordText(operand.value);
        });
    }
}

void warnAboutRestart(WarningReporter& warnings, const EvaluatedField& operand) {
    if (!(operand.value >= 0.0f && operand.value < 8.0f)) return;             // reported as a fault
    if (operand.kind == OperandKind::None && !operand.field.empty()) return;  // reported as a fault
    if (operand.field.empty()) {
        warnings.warnWith(WarningCause::BorrowedValue, operand.field, [&] {
            return "RST has no operand: it takes " + decimalText(operand.value) + ", the value an earlier operand left";
        });
        return;
    }
    if (warnAboutNotANumber(warnings, operand, "the restart number")) return;
    warnAboutFraction(warnings, operand, [&] {
        return "the opcode is 0C7H + 8 x " + decimalText(operand.value) + ", " +
               byteText(199.0f + 8.0f * operand.value);
    });
}

void warnAboutOrigin(WarningReporter& warnings, const EvaluatedField& operand, const std::string& pass1) {
    if (warnAboutNotANumber(warnings, operand, "the location counter", pass1)) return;
    warnAboutFraction(warnings, operand, [] {
        return std::string("the location counter takes it, and the addresses from here on are rounded");
    });
    if (operand.value > 65535.0f || operand.value < -32768.0f) {
        warnings.warnWith(WarningCause::PastAddressSpace, operand.field, [&] {
            return "the location counter becomes " + decimalText(operand.value) +
                   ", past 0FFFFH: addresses are taken modulo 10000H, as " + wordText(operand.value);
        });
    }
}

void warnAboutStorage(WarningReporter& warnings, const EvaluatedField& operand) {
    if (!isNumericKind(operand.kind)) return;  // reported as a fault
    if (operand.value < 0.0f) {
        warnings.warnWith(WarningCause::StorageBackwards, operand.field, [&] {
            const std::string_view field = operand.field;
            const bool hexadecimal =
                field.size() > 1 && field.back() == 'H' && field[0] >= '0' && field[0] <= '9' && operand.facts.op == 0;
            return (hexadecimal ? quoted(field) + " reads as " + decimalText(operand.value) + ", so DS"
                                : "DS of a negative size") +
                   " moves the location counter back by " + decimalText(-operand.value) + " bytes";
        });
    }
    warnAboutFraction(warnings, operand, [] {
        return std::string("the location counter moves by it, and the addresses from here on are rounded");
    });
}

}  // namespace pellux
