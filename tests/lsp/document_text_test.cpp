// The editor's UTF-8 against the source bytes: one byte per character,
// columns in UTF-8 or UTF-16 units, lines split as the source reader splits
// them.
#include <gtest/gtest.h>

#include <string>

#include "lsp/document_text.h"

using pellux::lsp::DocumentText;
using pellux::lsp::PositionEncoding;

namespace {

TEST(DocumentText, CharactersBecomeOneSourceByteEach) {
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"MVI A,'x' ; ok\t", "MVI A,'x' ; ok\t"},  // ASCII as it is, tabs too
        {"DB '\xC3\xA9'", "DB '\x82'"},            // é is 82H in code page 437
        {"\xE2\x96\x91\xE2\x96\x88", "\xB0\xDB"},  // shade and block glyphs
        {"\xCE\xB1\xC3\x9F", "\xE0\xE1"},          // α and ß
        {"\xE2\x82\xAC", "?"},                     // the euro sign has no byte
        {"\xF0\x9F\x98\x80x", "?x"},               // nor has an emoji
        {"\xFF", "?"},                             // a byte that is no UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(DocumentText(c.utf8).bytes(), c.bytes) << c.utf8;
}

TEST(DocumentText, LinesEndAtLfCrLfAndCr) {
    const DocumentText text("A\r\nB\nC\rD\n");
    ASSERT_EQ(text.lineCount(), 5u);  // the empty last line counts, as editors count it
    EXPECT_EQ(text.lineBytes(0), "A");
    EXPECT_EQ(text.lineBytes(1), "B");
    EXPECT_EQ(text.lineBytes(2), "C");
    EXPECT_EQ(text.lineBytes(3), "D");
    EXPECT_EQ(text.lineBytes(4), "");
    EXPECT_EQ(text.lineBytes(9), "");
    EXPECT_EQ(text.bytes(), "A\r\nB\nC\rD\n");
}

TEST(DocumentText, ColumnsCountInTheClientsUnits) {
    // x, é (2 bytes, 1 unit), an emoji (4 bytes, 2 units), y
    const DocumentText text("x\xC3\xA9\xF0\x9F\x98\x80y");
    struct Case {
        std::size_t characters;
        std::int64_t utf8;
        std::int64_t utf16;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 3, 2}, {3, 7, 4}, {4, 8, 5}, {9, 8, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(text.unitsBefore(0, c.characters, PositionEncoding::Utf8), c.utf8) << c.characters;
        EXPECT_EQ(text.unitsBefore(0, c.characters, PositionEncoding::Utf16), c.utf16) << c.characters;
        if (c.characters <= 4) {
            EXPECT_EQ(text.charactersBefore(0, c.utf8, PositionEncoding::Utf8), c.characters);
            EXPECT_EQ(text.charactersBefore(0, c.utf16, PositionEncoding::Utf16), c.characters);
        }
    }
    // Inside a character counts as before it; beyond the line as its end.
    EXPECT_EQ(text.charactersBefore(0, 3, PositionEncoding::Utf16), 2u);
    EXPECT_EQ(text.charactersBefore(0, 2, PositionEncoding::Utf8), 1u);
    EXPECT_EQ(text.charactersBefore(0, 99, PositionEncoding::Utf16), 4u);
}

TEST(DocumentText, PositionsOfEditsAreClamped) {
    const DocumentText text("AB\n\xC3\xA9Z\n");
    using pellux::lsp::Position;
    EXPECT_EQ(text.utf8Offset(Position{0, 1}, PositionEncoding::Utf16), 1u);
    EXPECT_EQ(text.utf8Offset(Position{0, 50}, PositionEncoding::Utf16), 2u);  // the line's end
    EXPECT_EQ(text.utf8Offset(Position{1, 1}, PositionEncoding::Utf16), 5u);   // behind é
    EXPECT_EQ(text.utf8Offset(Position{1, 2}, PositionEncoding::Utf8), 5u);
    EXPECT_EQ(text.utf8Offset(Position{7, 0}, PositionEncoding::Utf8), text.utf8().size());
    EXPECT_EQ(text.utf8Offset(Position{-1, 0}, PositionEncoding::Utf8), 0u);
}

TEST(DocumentText, GlyphsShowSourceBytes) { EXPECT_EQ(pellux::lsp::glyphsOf("A\x82"), "A\xC3\xA9"); }

}  // namespace
