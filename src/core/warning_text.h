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

#include "core/message_text.h"
#include "core/numeric.h"
#include "core/shortest_float.h"

namespace pellux {

// The most bytes that an append of a number below writes: the general
// decimal form, 20 digits of an unsigned count, or a move of 16.
inline constexpr std::size_t kMaxNumberText = kShortestFloatSize;
static_assert(kMaxNumberText >= 20 && kMaxNumberText >= MessageCursor::kShort);

// Appends length bytes of piece, from which 16 bytes may be read.
template <typename Text>
[[gnu::always_inline]] inline void appendShortPiece(Text& out, const char* piece, std::size_t length) {
    if constexpr (requires { out.appendShort(piece, length); }) {
        out.appendShort(piece, length);
    } else {
        out.append(piece, length);
    }
}

// Writes the decimal digits of value, two a step, so that they end at end;
// returns where they start (up to 20 bytes before end). Unsigned is
// std::uint32_t or std::uint64_t.
template <typename Unsigned>
char* digitPairsBefore(char* end, Unsigned value) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* at = end;
    while (value >= 100) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        at -= 2;
        at[0] = kPairs[pair];
        at[1] = kPairs[pair + 1];
    }
    if (value >= 10) {
        at -= 2;
        at[0] = kPairs[value * 2];
        at[1] = kPairs[value * 2 + 1];
    } else {
        *--at = static_cast<char>('0' + value);
    }
    return at;
}

// digitPairsBefore; most numbers fit 32 bits, whose division by 100 is the
// cheaper one.
inline char* decimalDigitsBefore(char* end, std::uint64_t value) {
    return value <= 0xFFFFFFFFu ? digitPairsBefore(end, static_cast<std::uint32_t>(value))
                                : digitPairsBefore(end, value);
}

// A count or line number in decimal.
template <typename Text>
void appendUnsigned(Text& out, std::uint64_t value) {
    // The digits end 20 bytes in, so that 16 bytes can be read from the first.
    char text[36] = {};
    char* const end = text + 20;
    const char* const at = decimalDigitsBefore(end, value);
    const auto length = static_cast<std::size_t>(end - at);
    if (length <= 16) {
        appendShortPiece(out, at, length);
    } else {
        out.append(at, length);
    }
}

// Text is std::string or MessageText. Any float; appendDecimal gives the
// same text faster for the whole values of up to nine digits.
template <typename Text>
void appendDecimalGeneral(Text& out, float value) {
    char text[kShortestFloatSize];
    // A whole value within range is its truncation (no rounding call).
    const bool whole = std::fabs(value) < 1e15f && static_cast<float>(static_cast<long long>(value)) == value;
    const char* const end = whole ? std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr
                                  : writeShortestFloat(text, value);
    out.append(text, static_cast<std::size_t>(end - text));
}

// Inlined: most values in a message are whole, and the call cost about as
// much as forming their digits.
template <typename Text>
[[gnu::always_inline]] inline void appendDecimal(Text& out, float value) {
    // -0 is whole and reads "0", as its truncation does.
    if (std::fabs(value) < 1e9f) {
        const auto whole = static_cast<std::int32_t>(value);
        if (static_cast<float>(whole) == value) {
            // The digits end at the middle, so that 16 bytes can be read from the first.
            char text[32] = {};
            char* const end = text + 16;
            char* at = decimalDigitsBefore(end, static_cast<std::uint32_t>(whole < 0 ? -whole : whole));
            if (whole < 0) *--at = '-';
            appendShortPiece(out, at, static_cast<std::size_t>(end - at));
            return;
        }
    }
    appendDecimalGeneral(out, value);
}

template <typename Text>
void appendHexadecimal(Text& out, std::uint32_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    char text[16] = {};
    char* at = text;
    if (kDigits[(value >> (4 * (digits - 1))) & 0xFu] > '9') *at++ = '0';
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *at++ = kDigits[(value >> shift) & 0xFu];
    *at++ = 'H';
    appendShortPiece(out, text, static_cast<std::size_t>(at - text));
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
