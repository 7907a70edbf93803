#include "output/text_forms.h"

#include "driver/numeric.h"

namespace pellux {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The decimal digits of value with its sign ("-" or none) into the end of
// a buffer; returns where they start.
char* signedDigits(std::int64_t value, char* end) {
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return p;
}
}  // namespace

std::string numberItem(std::int64_t value) {
    char text[24];
    char* end = text + sizeof text;
    *--end = ' ';
    char* p = signedDigits(value, end);
    if (value >= 0) *--p = ' ';
    return std::string(p, text + sizeof text);
}

char* putLineNumberField(char* out, std::int64_t value) {
    char digits[24];
    char* const end = digits + sizeof digits;
    const char* p = signedDigits(value, end);
    const std::ptrdiff_t length = end - p;
    if (length > 4) *out++ = '%';
    for (std::ptrdiff_t pad = length; pad < 4; ++pad) *out++ = ' ';
    while (p != end) *out++ = *p++;
    return out;
}

std::string lineNumberField(std::int64_t value) {
    char text[kLineNumberFieldSize];
    return std::string(text, putLineNumberField(text, value));
}

char* putHex2(char* out, unsigned value) {
    out[0] = kHexDigits[(value >> 4) & 0xF];
    out[1] = kHexDigits[value & 0xF];
    return out + 2;
}

char* putHex4(char* out, std::uint16_t value) { return putHex2(putHex2(out, value >> 8), value & 0xFF); }

void appendHex2(std::string& out, unsigned value) {
    char digits[2];
    out.append(digits, putHex2(digits, value));
}

void appendHex4(std::string& out, std::uint16_t value) {
    char digits[4];
    out.append(digits, putHex4(digits, value));
}

std::string hex2(unsigned value) {
    char digits[2];
    return std::string(digits, putHex2(digits, value));
}

std::string hex4(std::uint16_t value) {
    char digits[4];
    return std::string(digits, putHex4(digits, value));
}

std::string hex4(float value) { return hex4(lowWord(value)); }

}  // namespace pellux
