#include "symbols/operand_warnings.h"

#include <string>

#include "core/warning_text.h"

namespace pellux {

using namespace std::string_view_literals;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Characters of a decimal number that the reader takes: one sign, then
// digits. The rest of the term is not read.
std::size_t decimalLength(std::string_view term) {
    std::size_t end = 0;
    if (end < term.size() && (term[end] == '-' || term[end] == '+')) ++end;
    while (end < term.size() && isDigit(term[end])) ++end;
    return end;
}

// A term written as a hexadecimal number that the reader took as negative
// (8000H to 0FFFFH, and eight digits from 80000000H).
bool isNegativeHexadecimal(std::string_view term, OperandKind kind, float value) {
    return isNumericKind(kind) && value < 0.0f && term.size() > 1 && isDigit(term[0]) && term.back() == 'H';
}

void warnAboutSecondOperator(WarningReporter& warnings, std::string_view text, const Operand& operand,
                             const OperandFacts& facts) {
    // A term that begins with a digit or a sign is no name: it was read as
    // a number, and a decimal number ends at its second sign.
    const std::string_view right = facts.rightText;
    if (!isNumericKind(facts.rightKind) || right.empty() || (!isDigit(right[0]) && right[0] != '-' && right[0] != '+'))
        return;
    if (!isDigit(right.back())) return;  // hexadecimal or binary: no sign inside
    const std::size_t read = decimalLength(right);
    if (read == right.size()) return;
    // The constant pieces, two numbers and three pieces of the text.
    const std::size_t maxLength = 91 + 2 * kMaxNumberText + 3 * text.size();
    warnings.warnWritten(WarningCause::IgnoredText, right, [&](MessageText& message) {
        message.writeBounded(maxLength, [&](MessageCursor& out) {
            out += "only one operator counts: in "sv;
            out.appendSource(text);
            out += " the right term "sv;
            out.appendSource(right);
            out += " is read as "sv;
            appendDecimal(out, facts.rightValue);
            out += ", so the value is "sv;
            appendDecimal(out, operand.operandValue);
            out += " and "sv;
            out.appendSource(right.substr(read));
            out += " is ignored"sv;
        });
    });
}

void warnAboutTermTakingOver(WarningReporter& warnings, std::string_view text, const OperandFacts& facts) {
    if (facts.leftKind == OperandKind::Register) {
        warnings.warnWith(WarningCause::OperatorIgnored, text, [&] {
            return std::string(text) + " is the register " + std::string(facts.leftText) +
                   ": an operand whose first term is a register is that register, and " +
                   std::string(text.substr(facts.leftText.size())) + " is ignored";
        });
    } else if (facts.rightKind == OperandKind::Register) {
        warnings.warnWith(WarningCause::OperatorIgnored, text, [&] {
            return std::string(text) + " is the register " + std::string(facts.rightText) +
                   ": a register term makes the operand that register, and " +
                   std::string(text.substr(0, facts.leftText.size() + 1)) + " is ignored";
        });
    } else if (facts.rightKind == OperandKind::String) {
        warnings.warnWith(WarningCause::OperatorIgnored, text, [&] {
            return std::string(text) + " is a text, not a sum: a text term makes the whole operand a text";
        });
    }
}

void warnAboutSignedHexadecimal(WarningReporter& warnings, std::string_view text, const Operand& operand,
                                const OperandFacts& facts) {
    if (facts.op != '*' && facts.op != '/' && facts.op != '@') return;
    if (!isNumericKind(operand.operandKind)) return;
    std::string_view term;
    float value = 0.0f;
    if (isNegativeHexadecimal(facts.leftText, facts.leftKind, facts.leftValue)) {
        term = facts.leftText;
        value = facts.leftValue;
    } else if (isNegativeHexadecimal(facts.rightText, facts.rightKind, facts.rightValue)) {
        term = facts.rightText;
        value = facts.rightValue;
    } else {
        return;
    }
    warnings.warnWith(WarningCause::SignedHexadecimal, term, [&] {
        return std::string(term) + " reads as " + decimalText(value) + " (8000H to 0FFFFH are negative numbers), so " +
               std::string(text) + " is " + decimalText(operand.operandValue) + ", " + wordText(operand.operandValue) +
               " as a word";
    });
}

}  // namespace

std::string_view registerTermOf(std::string_view text, const OperandFacts& facts) {
    if (facts.op == 0) return text;
    return facts.leftKind == OperandKind::Register ? facts.leftText : facts.rightText;
}

void warnAboutOperand(WarningReporter& warnings, std::string_view text, const Operand& operand,
                      const OperandFacts& facts) {
    if (facts.op == 0) return;
    warnAboutTermTakingOver(warnings, text, facts);
    warnAboutSecondOperator(warnings, text, operand, facts);
    warnAboutSignedHexadecimal(warnings, text, operand, facts);
}

}  // namespace pellux
