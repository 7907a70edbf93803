#pragma once
// Values as the warnings write them: decimal in the shortest form that
// reads back to the same float32, and words as the source would write them
// in hexadecimal (four digits of the low 16 bits, a 0 before a letter, H).
#include <charconv>
#include <cmath>
#include <string>

#include "core/numeric.h"

namespace pellux {

inline std::string decimalText(float value) {
    if (std::nearbyint(value) == value && std::fabs(value) < 1e15f) return std::to_string(static_cast<long long>(value));
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

inline std::string hexadecimalText(std::uint32_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xFu];
    if (text[0] > '9') text.insert(text.begin(), '0');
    return text + "H";
}

inline std::string wordText(float value) { return hexadecimalText(lowWord(value), 4); }
inline std::string byteText(float value) { return hexadecimalText(lowByte(value), 2); }

}  // namespace pellux
