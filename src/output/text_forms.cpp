/*
 * Turns numbers into decimal and hex text. Decimal digits are produced from the right, so they are
 * written backwards from the end of a buffer and the start is returned; callers then add blanks or
 * "%" and copy the piece out. The put functions write no terminating zero and return the end of
 * their output, which the string forms use as the end of the range they copy.
 */
#include "output/text_forms.h"

#include <cstdio>
#include <cstring>

#include "core/numeric.h"

namespace pellux {

namespace {
// "00" to "99", two characters each.
struct DigitPairs {
    char text[200] = {};
    constexpr DigitPairs() {
        for (int n = 0; n < 100; ++n) {
            text[2 * n] = static_cast<char>('0' + n / 10);
            text[2 * n + 1] = static_cast<char>('0' + n % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// The two digits of n (< 100) in front of p; returns where they start.
char* putTwoDigits(char* p, std::uint32_t n) {
    p -= 2;
    p[0] = kDigitPairs.text[2 * n];
    p[1] = kDigitPairs.text[2 * n + 1];
    return p;
}

// The decimal digits of value with its sign ("-" or none) into the end of
// a buffer; returns where they start.
char* signedDigits(std::int64_t value, char* end) {
    // Negating in unsigned arithmetic keeps the lowest int64_t value defined: its magnitude, 2^63,
    // does not fit the signed type.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* p = end;
    // Two digits at a time, in 32 bits once the value fits.
    for (; magnitude > 0xFFFFFFFFu; magnitude /= 100) p = putTwoDigits(p, static_cast<std::uint32_t>(magnitude % 100));
    for (auto small = static_cast<std::uint32_t>(magnitude);; small /= 100) {
        // A single leading digit goes out without the zero of a pair: 12345 gives 45, 23, then 1,
        // and 0 gives "0".
        if (small < 10) {
            *--p = static_cast<char>('0' + small);
            break;
        }
        p = putTwoDigits(p, small % 100);
        if (small < 100) break;
    }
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

char* putDecimal(char* out, std::int64_t value) {
    char text[24];
    char* const end = text + sizeof text;
    const char* p = signedDigits(value, end);
    const auto length = static_cast<std::size_t>(end - p);
    std::memcpy(out, p, length);
    return out + length;
}

char* putLineNumberField(char* out, std::int64_t value) {
    if (value >= 0 && value < 100000000) {
        // The common case, written in place: up to eight digits.
        auto n = static_cast<std::uint32_t>(value);
        int length = 1;
        for (std::uint32_t limit = 10; length < 8 && n >= limit; limit *= 10) ++length;
        if (length > 4) *out++ = '%';
        for (int pad = length; pad < 4; ++pad) *out++ = ' ';
        char* const end = out + length;
        char* p = end;
        // 12345 writes 45 and 23 and leaves n = 1 with one place free; 1234 writes 34 and 12 and
        // leaves n = 0 with p == out, so no leading zero is added.
        for (; n >= 10; n /= 100) p = putTwoDigits(p, n % 100);
        if (p != out) *--p = static_cast<char>('0' + n);
        return end;
    }
    // The sign of a negative value takes a column: -12 gets one blank in front, while -1234 has
    // five characters and gets "%".
    char digits[24];
    char* const end = digits + sizeof digits;
    const char* p = signedDigits(value, end);
    const std::ptrdiff_t length = end - p;
    if (length > 4) *out++ = '%';
    for (std::ptrdiff_t pad = length; pad < 4; ++pad) *out++ = ' ';
    std::memcpy(out, p, static_cast<std::size_t>(length));
    return out + length;
}

std::string lineNumberField(std::int64_t value) {
    char text[kLineNumberFieldSize];
    return std::string(text, putLineNumberField(text, value));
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

std::string hexConstant(std::uint16_t value) {
    const std::string digits = hex4(value);
    // In ASCII the letters A to F lie above '9', so F800 gains a 0 and 0100 does not.
    return (digits[0] > '9' ? "0" : "") + digits + "H";
}

std::string hexDigitsOf(std::int32_t count) {
    char text[16];
    // A negative count prints as its 32-bit pattern: -1 gives FFFFFFFF.
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(count)));
    return text;
}

}  // namespace pellux
