#include "output/text_forms.h"

#include "driver/numeric.h"

namespace pellux {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string decimalDigits(std::uint64_t magnitude) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::string text;
    while (n > 0) text.push_back(digits[--n]);
    return text;
}

std::uint64_t magnitudeOf(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}
}  // namespace

std::string numberItem(std::int64_t value) {
    std::string text(1, value < 0 ? '-' : ' ');
    text += decimalDigits(magnitudeOf(value));
    text.push_back(' ');
    return text;
}

std::string lineNumberField(std::int64_t value) {
    std::string digits = (value < 0 ? "-" : "") + decimalDigits(magnitudeOf(value));
    if (digits.size() > 4) return "%" + digits;
    return std::string(4 - digits.size(), ' ') + digits;
}

void appendHex2(std::string& out, unsigned value) {
    out.push_back(kHexDigits[(value >> 4) & 0xF]);
    out.push_back(kHexDigits[value & 0xF]);
}

void appendHex4(std::string& out, std::uint16_t value) {
    appendHex2(out, value >> 8);
    appendHex2(out, value & 0xFF);
}

std::string hex2(unsigned value) {
    std::string text;
    appendHex2(text, value);
    return text;
}

std::string hex4(std::uint16_t value) {
    std::string text;
    appendHex4(text, value);
    return text;
}

std::string hex4(float value) { return hex4(lowWord(value)); }

}  // namespace pellux
