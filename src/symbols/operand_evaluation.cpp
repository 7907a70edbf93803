#include "symbols/operand_evaluation.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/numeric.h"
#include "symbols/symbol_table.h"

namespace pellux {

namespace {

bool isByteValue(float v) { return v >= 0.0f && v < 256.0f; }

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The exact unsigned value of a string of digits of a power-of-two radix,
// correctly rounded to float32 (infinite beyond the float range).
float roundDigitsToFloat(std::string_view digits, int bitsPerDigit) {
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return 0.0f;
    digits.remove_prefix(first);
    const int leading = bitsPerDigit == 4 ? 32 - __builtin_clz(static_cast<unsigned>(digitValue(digits[0]))) : 1;
    const long long bitLength = leading + static_cast<long long>(digits.size() - 1) * bitsPerDigit;
    if (bitLength <= 64) {
        std::uint64_t value = 0;
        for (char c : digits) value = (value << bitsPerDigit) | static_cast<unsigned>(digitValue(c));
        return static_cast<float>(value);
    }
    if (bitLength > 200) return INFINITY;
    // Keep the top 63 bits and fold every lower bit into a sticky bit, which
    // rounds exactly like the full value.
    std::uint64_t top = 0;
    long long taken = 0;
    bool sticky = false;
    for (char c : digits) {
        unsigned d = static_cast<unsigned>(digitValue(c));
        for (int bit = bitsPerDigit - 1; bit >= 0; --bit) {
            if (taken == 0 && ((d >> bit) & 1u) == 0) continue;  // leading zero bits
            if (taken < 63) {
                top = (top << 1) | ((d >> bit) & 1u);
                ++taken;
            } else {
                sticky = sticky || ((d >> bit) & 1u);
            }
        }
    }
    top = (top << 1) | (sticky ? 1u : 0u);
    return std::ldexp(static_cast<float>(top), static_cast<int>(bitLength - 64));
}

// Value of a number written in hexadecimal.
float hexadecimalValue(std::string_view digits) {
    std::size_t first = digits.find_first_not_of('0');
    std::size_t significant = first == std::string_view::npos ? 0 : digits.size() - first;
    if (significant > 8) return roundDigitsToFloat(digits, 4);
    std::uint32_t value = 0;
    for (char c : digits) value = (value << 4) | static_cast<unsigned>(digitValue(c));
    if (value <= 0xFFFFu) return static_cast<float>(static_cast<std::int16_t>(value));
    return static_cast<float>(static_cast<std::int32_t>(value));
}

// The leading sign-and-digits part of a decimal number, correctly rounded.
float decimalValue(std::string_view text) {
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    std::size_t digitsStart = end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == digitsStart) return 0.0f;
    if (end - digitsStart <= 9) {
        // An integer of nine digits at most converts with one rounding, as strtof's.
        std::int32_t n = 0;
        for (std::size_t i = digitsStart; i < end; ++i) n = n * 10 + (text[i] - '0');
        const float value = static_cast<float>(n);
        return text[0] == '-' ? -value : value;
    }
    std::string leading(text.substr(0, end));
    return std::strtof(leading.c_str(), nullptr);
}

// A character of "0123456789-+" as strchr finds it there: NUL too, as the
// string's end.
bool isDecimalCharacter(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '\0'; }

enum class TermResult { Evaluated, Unknown };

TermResult reportUnknown(Operand& operand, FaultReporter& faults, std::string_view term) {
    operand.operandKind = OperandKind::None;
    faults.reportErrorWith(term, [term] { return "Unknown operand type [" + std::string(term) + "]"; });
    return TermResult::Unknown;
}

void applyByteRule(Operand& operand) {
    operand.operandKind = isByteValue(operand.operandValue) ? OperandKind::Byte : OperandKind::Word;
}

// A term of operandText; operandText itself stays as it is.
TermResult evaluateTerm(Operand& operand, const EvaluationContext& context, std::string_view term) {
    // No name starts with a digit or a sign: defineLabel refuses them.
    const bool mayBeName = term.empty() || !isDecimalCharacter(term[0]) || term[0] == '\0';
    if (mayBeName) {
        if (const SymbolLookup symbol = findSymbol(context.symbols, term, context.uses); symbol.symbolFound) {
            operand.operandValue = context.symbols.symbolValues[static_cast<std::size_t>(symbol.symbolIndex)];
            if (symbol.symbolIndex <= context.symbols.predefinedCount) {
                operand.operandKind = OperandKind::Register;
            } else {
                applyByteRule(operand);
            }
            return TermResult::Evaluated;
        }
    }
    if (const NumberParse number = parseNumber(term, context.faults); number.isNumber) {
        operand.operandValue = number.numberValue;
        applyByteRule(operand);
        return TermResult::Evaluated;
    }
    if (term == "$") {
        operand.operandValue = context.statementAddress;
        applyByteRule(operand);
        return TermResult::Evaluated;
    }
    if (!term.empty() && term.front() == '\'' && term.back() == '\'') {
        if (term.size() == 3) {
            operand.operandValue = static_cast<float>(static_cast<unsigned char>(term[1]));
            operand.operandKind = OperandKind::Byte;
        } else {
            operand.operandKind = OperandKind::String;
        }
        return TermResult::Evaluated;
    }
    return reportUnknown(operand, context.faults, term);
}

// operandText becomes the term of it that could not be evaluated.
void keepOnlyTerm(std::string_view& operandText, std::size_t start, std::size_t length) {
    operandText = operandText.substr(start, length);
}

// + - * / @, one test a character.
struct Operators {
    bool is[256] = {};
    constexpr Operators() { is[0x2B] = is[0x2D] = is[0x2A] = is[0x2F] = is[0x40] = true; }
};
constexpr Operators kOperators;

// The characters of the three kinds of number, as bits of a table.
constexpr unsigned char kHexDigit = 1, kDecimalCharacter = 2, kBinaryDigit = 4;
struct CharacterClasses {
    unsigned char of[256] = {};
    constexpr CharacterClasses() {
        for (int c = '0'; c <= '9'; ++c) of[c] = kHexDigit | kDecimalCharacter;
        for (int c = 'A'; c <= 'F'; ++c) of[c] = kHexDigit;
        of[unsigned{'0'}] |= kBinaryDigit;
        of[unsigned{'1'}] |= kBinaryDigit;
        // NUL too, as strchr finds it
        of[unsigned{'-'}] = of[unsigned{'+'}] = of[0] = kDecimalCharacter;
    }
};
constexpr CharacterClasses kClasses;

// True when every character is of the class; one test at the end.
bool allOfClass(std::string_view text, unsigned char wanted) {
    unsigned char all = wanted;
    for (char c : text) all &= kClasses.of[static_cast<unsigned char>(c)];
    return all == wanted;
}

}  // namespace

NumberParse parseNumber(std::string_view t, FaultReporter& faults) {
    NumberParse number;
    if (t.empty()) return number;
    if (!isDecimalCharacter(t[0])) return number;

    const char last = t.back();
    const std::string_view body = t.substr(0, t.size() - 1);
    if (last == 'H') {
        if (!allOfClass(body, kHexDigit)) return number;
        number.numberValue = hexadecimalValue(body);
    } else if (last >= '0' && last <= '9') {
        if (!allOfClass(t, kDecimalCharacter)) return number;
        number.numberValue = decimalValue(t);
    } else if (last == 'B') {
        if (!allOfClass(body, kBinaryDigit)) return number;
        if (body.empty()) return number;
        number.numberValue = roundDigitsToFloat(body, 1);
    } else {
        return number;
    }
    number.isNumber = true;
    if (number.numberValue > 65535.0f || number.numberValue < -65536.0f)
        faults.reportError("Operand more than 16-bits in length");
    return number;
}

namespace {

// evaluateOperand, with kFacts also filling facts.
template <bool kFacts>
bool evaluate(Operand& operand, const EvaluationContext& context, [[maybe_unused]] OperandFacts* facts) {
    operand.operandKind = OperandKind::None;
    if (operand.operandText.empty()) return false;

    // The terms are views of operandText, which changes only at the end.
    const std::string_view whole(operand.operandText);
    if (whole[0] == '\'' && whole.size() > 3 && whole[2] != '\'') {
        if (whole.back() == '\'') {
            operand.operandKind = OperandKind::String;
        } else {
            reportUnknown(operand, context.faults, whole);  // not looked up: it cannot be a name
        }
        return false;
    }

    std::size_t operatorAt = std::string_view::npos;
    for (std::size_t i = whole[0] == '\'' ? 3 : 0; i < whole.size(); ++i) {
        if (kOperators.is[static_cast<unsigned char>(whole[i])]) {
            operatorAt = i;
            break;
        }
    }
    if (operatorAt == std::string_view::npos)
        return evaluateTerm(operand, context, whole) == TermResult::Evaluated &&
               operand.operandKind != OperandKind::String;

    const std::string_view leftTerm(whole.data(), operatorAt);
    const std::string_view rightTerm(whole.data() + operatorAt + 1, whole.size() - operatorAt - 1);
    if constexpr (kFacts) *facts = {whole[operatorAt], leftTerm, rightTerm};
    if (evaluateTerm(operand, context, leftTerm) == TermResult::Unknown) {
        keepOnlyTerm(operand.operandText, 0, operatorAt);
        return false;
    }
    if constexpr (kFacts) {
        facts->leftKind = operand.operandKind;
        facts->leftValue = operand.operandValue;
    }
    // A left term that is a register or a text: the operand is that term.
    if (!isNumericKind(operand.operandKind)) return operand.operandKind != OperandKind::String;
    const float left = operand.operandValue;
    if (evaluateTerm(operand, context, rightTerm) == TermResult::Unknown) {
        keepOnlyTerm(operand.operandText, operatorAt + 1, whole.size() - operatorAt - 1);
        return true;  // the left term's value
    }
    if constexpr (kFacts) {
        facts->rightKind = operand.operandKind;
        facts->rightValue = operand.operandValue;
    }
    if (!isNumericKind(operand.operandKind)) return true;
    const float right = operand.operandValue;

    float result = 0.0f;
    const char op = whole[operatorAt];
    if ((op == '/' || op == '@') && right == 0.0f) {
        context.faults.reportError("Division by zero");
        operand.operandValue = 0.0f;
        operand.operandKind = OperandKind::Byte;
        return true;
    }
    switch (op) {
    case '+': result = left + right; break;
    case '-': result = left - right; break;
    case '*': result = left * right; break;
    case '/': result = left / right; break;
    case '@': {
        const float quotient = left / right;
        const float nearest = static_cast<float>(roundToInteger(quotient));
        // Each float32 step gives 0 where it gives NaN: with R infinite, q
        // is 0 and q * R is 0, so the result is L.
        const float product = zeroIfNaN(nearest * right);
        result = left - product;
        break;
    }
    }
    operand.operandValue = zeroIfNaN(result);
    applyByteRule(operand);
    return true;
}

}  // namespace

bool evaluateOperand(Operand& operand, const EvaluationContext& context) {
    return evaluate<false>(operand, context, nullptr);
}

// Out of line: with the warnings off it never runs, and it must not change
// how the evaluation of the passes is inlined.
[[gnu::noinline]] bool evaluateOperandWithFacts(Operand& operand, const EvaluationContext& context,
                                                OperandFacts& facts) {
    facts.op = 0;  // the rest is told only with an operator
    return evaluate<true>(operand, context, &facts);
}

}  // namespace pellux
