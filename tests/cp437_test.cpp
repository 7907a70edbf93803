#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pellux {
namespace {

std::string convert(std::string_view bytes) {
    std::string out;
    appendCp437AsUtf8(out, bytes);
    return out;
}

// Decodes one UTF-8 character that must fill all of s; -1 when malformed.
long decodeWhole(std::string_view s) {
    if (s.empty()) return -1;
    const unsigned char lead = static_cast<unsigned char>(s[0]);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || s.size() != length) return -1;
    long c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return -1;
        c = (c << 6) | (b & 0x3F);
    }
    const long shortest = length == 1 ? 0 : length == 2 ? 0x80 : 0x800;
    return c < shortest ? -1 : c;
}

TEST(Cp437, BytesShowAsTheirGlyphs) {
    struct Case {
        unsigned char byte;
        const char* glyph;
    };
    const Case cases[] = {
        {0x00, " "},      {0x01, "\u263A"}, {0x02, "\u263B"}, {0x07, "\u2022"}, {0x09, "\u25CB"},
        {0x0A, "\u25D9"}, {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {' ', " "},
        {'A', "A"},       {'~', "~"},       {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"},
        {0xB0, "\u2591"}, {0xBA, "\u2551"}, {0xBB, "\u2557"}, {0xBC, "\u255D"}, {0xC8, "\u255A"},
        {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(convert(byte), c.glyph) << "byte " << static_cast<int>(c.byte);
        EXPECT_EQ(cp437Glyph(c.byte), c.glyph) << "byte " << static_cast<int>(c.byte);
    }
}

TEST(Cp437, EveryGlyphIsOnePrintableCharacterAndAllDiffer) {
    std::set<long> seen;
    for (int b = 0; b < 256; ++b) {
        const long c = decodeWhole(cp437Glyph(static_cast<unsigned char>(b)));
        ASSERT_GE(c, 0) << "byte " << b;
        EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "control for byte " << b;
        // 00H is a blank like 20H; every other byte has a glyph of its own.
        if (b != 0) {
            EXPECT_TRUE(seen.insert(c).second) << "glyph of byte " << b << " repeats";
        }
    }
}

TEST(Cp437, MixedTextAppendsInOrder) {
    std::string out = "> ";
    appendCp437AsUtf8(out, std::string_view("\xC9\xCD\xBB MOV A,B\x1B\x00z", 14));
    EXPECT_EQ(out, "> \u2554\u2550\u2557 MOV A,B\u2190 z");
    EXPECT_EQ(convert(""), "");
}

// Plain text is read many bytes at a time: any byte at any place of texts
// shorter and longer than those steps, and within the last of them, shows
// as its own glyph among the rest.
TEST(Cp437, EachByteAtEachPlaceOfALongText) {
    for (const std::size_t length : {1u, 7u, 15u, 16u, 17u, 31u, 33u, 47u}) {
        const std::string plain = std::string(length, 'x');
        for (std::size_t at = 0; at < length; ++at) {
            for (int b = 0; b < 256; ++b) {
                std::string text = plain;
                text[at] = static_cast<char>(b);
                const std::string expected = std::string(at, 'x') +
                                             std::string(cp437Glyph(static_cast<unsigned char>(b))) +
                                             std::string(length - at - 1, 'x');
                ASSERT_EQ(convert(text), expected) << "byte " << b << " at " << at << " of " << length;
            }
        }
    }
    // Two bytes that are not plain, the second in the last 16.
    EXPECT_EQ(convert("\x01" + std::string(20, 'y') + "\x7F"), "\u263A" + std::string(20, 'y') + "\u2302");
}

}  // namespace
}  // namespace pellux
