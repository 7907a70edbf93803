#pragma once
// Values as the warnings write them: decimal in the shortest form that
// reads back to the same float32, and words as the source would write them
// in hexadecimal (four digits of the low 16 bits, a 0 before a letter, H).
// The append forms write into a message being built, with no string of
// their own.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/numeric.h"

namespace pellux {

// Text is std::string or MessageText. Any float; appendDecimal gives the
// same text faster for the whole values of up to nine digits.
template <typename Text>
void appendDecimalGeneral(Text& out, float value) {
    char text[32];
    // A whole value within range is its truncation (no rounding call).
    const bool whole = std::fabs(value) < 1e15f && static_cast<float>(static_cast<long long>(value)) == value;
    const auto result = whole ? std::to_chars(text, text + sizeof text, static_cast<long long>(value))
                              : std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(result.ptr - text));
}

template <typename Text>
void appendDecimal(Text& out, float value) {
    // -0 is whole and reads "0", as its truncation does.
    if (std::fabs(value) < 1e9f) {
        const auto whole = static_cast<std::int32_t>(value);
        if (static_cast<float>(whole) == value) {
            char text[12];
            char* at = text + sizeof text;
            auto magnitude = static_cast<std::uint32_t>(whole < 0 ? -whole : whole);
            do {
                *--at = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            if (whole < 0) *--at = '-';
            out.append(at, static_cast<std::size_t>(text + sizeof text - at));
            return;
        }
    }
    appendDecimalGeneral(out, value);
}

template <typename Text>
void appendHexadecimal(Text& out, std::uint32_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    char text[12];
    char* at = text;
    if (kDigits[(value >> (4 * (digits - 1))) & 0xFu] > '9') *at++ = '0';
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *at++ = kDigits[(value >> shift) & 0xFu];
    *at++ = 'H';
    out.append(text, static_cast<std::size_t>(at - text));
}

template <typename Text>
void appendWord(Text& out, float value) {
    appendHexadecimal(out, lowWord(value), 4);
}

inline std::string decimalText(float value) {
    std::string text;
    appendDecimal(text, value);
    return text;
}

inline std::string hexadecimalText(std::uint32_t value, int digits) {
    std::string text;
    appendHexadecimal(text, value, digits);
    return text;
}

inline std::string wordText(float value) { return hexadecimalText(lowWord(value), 4); }
inline std::string byteText(float value) { return hexadecimalText(lowByte(value), 2); }

}  // namespace pellux
