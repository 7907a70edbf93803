#pragma once
// Text forms shared by the listing, the cross-reference file and the console.
#include <cstdint>
#include <cstring>
#include <string>

namespace pellux {

// A blank or "-", the decimal digits, one blank: " 12 ", "-3 ".
std::string numberItem(std::int64_t value);
// Right-aligned in four columns; more digits in full behind a "%".
std::string lineNumberField(std::int64_t value);
// lineNumberField into out, which has room for kLineNumberFieldSize
// characters; returns the end.
inline constexpr int kLineNumberFieldSize = 24;
char* putLineNumberField(char* out, std::int64_t value);
// The decimal digits, "-" first for a negative value, into out (room for
// 20 characters); returns the end.
char* putDecimal(char* out, std::int64_t value);
// The upper-case hex digits of a count, as many as it takes (the byte
// count of the summary).
std::string hexDigitsOf(std::int32_t count);
// Four upper-case hex digits of the low 16 bits of the rounded value.
std::string hex4(float value);
std::string hex4(std::uint16_t value);
// An address as the source writes it: the four digits and H, with a 0
// before a letter digit (0100H, 0F800H).
std::string hexConstant(std::uint16_t value);
// Two upper-case hex digits of a byte.
std::string hex2(unsigned value);
// The two upper-case hex digits of each byte, copied as one pair: a table
// local to putHex2 would be built on the stack at every call.
struct HexPairs {
    char pairs[256][2] = {};
    constexpr HexPairs() {
        constexpr char kDigits[] = "0123456789ABCDEF";
        for (unsigned i = 0; i < 256; ++i) {
            pairs[i][0] = kDigits[i >> 4];
            pairs[i][1] = kDigits[i & 0xF];
        }
    }
};
inline constexpr HexPairs kHexPairs;
// Two or four upper-case hex digits into out; returns the end.
inline char* putHex2(char* out, unsigned value) {
    std::memcpy(out, kHexPairs.pairs[value & 0xFF], 2);
    return out + 2;
}
inline char* putHex4(char* out, std::uint16_t value) { return putHex2(putHex2(out, value >> 8), value & 0xFF); }

}  // namespace pellux
