#pragma once
// Values as the warnings write them: decimal in the shortest form that
// reads back to the same float32, and words as the source would write them
// in hexadecimal (four digits of the low 16 bits, a 0 before a letter, H).
// The append forms write into a message being built, with no string of
// their own.
#include <charconv>
#include <cmath>
#include <string>

#include "core/numeric.h"
#include "core/shortest_float.h"

namespace pellux {

// Text is std::string or MessageText.
template <typename Text>
void appendDecimal(Text& out, float value) {
    char text[kShortestFloatSize];
    // A whole value within range is its truncation (no rounding call).
    const bool whole = std::fabs(value) < 1e15f && static_cast<float>(static_cast<long long>(value)) == value;
    const char* const end = whole ? std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr
                                  : writeShortestFloat(text, value);
    out.append(text, static_cast<std::size_t>(end - text));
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
