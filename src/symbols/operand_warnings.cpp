#include "symbols/operand_warnings.h"

#include <cstdint>
#include <cstring>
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

// The same bits: -0 and 0 are written differently. (memcpy, not bit_cast:
// the libc++ of the WebAssembly build has no bit_cast.)
bool sameFloat(float a, float b) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Two texts alike, those of up to 16 bytes (most operands) compared as two
// overlapping words each, with no call.
template <typename Word>
[[gnu::always_inline]] inline bool sameWords(const char* a, const char* b, std::size_t n) {
    Word a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    std::memcpy(&a1, a, sizeof a1);
    std::memcpy(&a2, a + n - sizeof a2, sizeof a2);
    std::memcpy(&b1, b, sizeof b1);
    std::memcpy(&b2, b + n - sizeof b2, sizeof b2);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

[[gnu::always_inline]] inline bool sameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
    if (n >= 8) return sameWords<std::uint64_t>(a.data(), b.data(), n);
    if (n >= 4) return sameWords<std::uint32_t>(a.data(), b.data(), n);
    if (n >= 2) return sameWords<std::uint16_t>(a.data(), b.data(), n);
    return n == 0 || a[0] == b[0];
}

bool keptFor(const KeptOperandMessage& kept, std::string_view text, std::string_view right, float rightValue,
             float value) {
    return kept.length != 0 && sameFloat(kept.value, value) && sameFloat(kept.rightValue, rightValue) &&
           sameText(kept.text, text) && sameText(kept.right, right);
}

void warnAboutSecondOperator(WarningReporter& warnings, std::string_view text, const Operand& operand,
                             const OperandFacts& facts, KeptOperandMessage& kept) {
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
        if (keptFor(kept, text, right, facts.rightValue, operand.operandValue)) {
            message.writeBounded(KeptOperandMessage::kRoom, [&](MessageCursor& out) {
                out.appendFromRoom<KeptOperandMessage::kRoom>(kept.message.data(), kept.length);
            });
            return;
        }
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
        // Kept only as plain ASCII, which a copy by += claims it is.
        kept.length = 0;
        if (!message.plainAscii() || message.size() > KeptOperandMessage::kRoom) return;
        kept.text = text;
        kept.right = right;
        kept.rightValue = facts.rightValue;
        kept.value = operand.operandValue;
        std::memcpy(kept.message.data(), message.view().data(), message.size());
        kept.length = message.size();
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

void warnAboutOperatorOperand(WarningReporter& warnings, std::string_view text, const Operand& operand,
                              const OperandFacts& facts, KeptOperandMessage& kept) {
    warnAboutTermTakingOver(warnings, text, facts);
    warnAboutSecondOperator(warnings, text, operand, facts, kept);
    warnAboutSignedHexadecimal(warnings, text, operand, facts);
}

}  // namespace pellux
