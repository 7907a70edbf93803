// Lines as the assembler reads them: tabs expanded where the line stands,
// NULs counting no column, across the boundaries of the read chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/memory_files.h"
#include "files/text_files.h"

using namespace std::string_literals;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    pellux::MemoryFileSystem files;
    files.files["s.asm"] = text;
    pellux::SourceFile source(files.openForReading("s.asm").source, "s.asm");
    std::vector<std::string> lines;
    for (std::string line; source.readLine(line);) lines.push_back(line);
    return lines;
}

TEST(SourceFile, TabsStopAtColumnsNineSeventeenAndOn) {
    const auto lines = linesOf("A\tB\r\n\tX\t\tY\r\n1234567\t8\r\n12345678\t9\r\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "A       B");
    EXPECT_EQ(lines[1], "        X               Y");
    EXPECT_EQ(lines[2], "1234567 8");
    EXPECT_EQ(lines[3], "12345678        9");
}

TEST(SourceFile, NulBytesCountNoColumn) {
    const auto lines = linesOf("\0\0AB\0\tC\0\r\n"s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "AB      C");
}

TEST(SourceFile, TabsAcrossTheChunksOfTheRead) {
    // The reads take 64 KB: lines that straddle the first boundary.
    const std::size_t chunk = 64 * 1024;
    std::string text(chunk - 12, 'x');
    text += "\r\n";
    text += "ABCDEFGHIJ\tK\tL\r\n";  // the boundary falls behind "J"
    text += std::string(2 * chunk - text.size() - 2, 'y') + "\r\n";
    text += "\tM\r\n";  // the tab is the first byte of the third read
    const auto lines = linesOf(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "ABCDEFGHIJ      K       L");
    EXPECT_EQ(lines[3], "        M");
}

}  // namespace

namespace {

// What the reader gives for a line, by the rules: tabs to the next column
// 8k + 1, NULs dropped.
std::string expandedByTheRules(const std::string& raw) {
    std::string line;
    for (const char c : raw) {
        if (c == '\t') {
            line.append(8 - line.size() % 8, ' ');
        } else if (c != '\0') {
            line += c;
        }
    }
    return line;
}

TEST(SourceFile, LinesLongerThanAMegabyteReadLikeAnyOther) {
    // Tabs and NULs on both sides of the point where a line counts as long
    // (1 MB), a line end of each kind after the long lines, and the 1AH end.
    std::string pattern = "ab\tc\0defgh\t\t"s;
    std::string first;
    while (first.size() < 3 * 1024 * 1024) first += pattern;
    const std::string second = "\t" + std::string(2 * 1024 * 1024, 'z') + "\0\tend"s;
    const std::string text = first + "\r\n" + second + "\n" + "\tSHORT\r" + first + "\x1A" + "ignored\r\n";
    const auto lines = linesOf(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0] == expandedByTheRules(first)) << "line 1 differs";
    EXPECT_TRUE(lines[1] == expandedByTheRules(second)) << "line 2 differs";
    EXPECT_EQ(lines[2], "        SHORT");
    EXPECT_TRUE(lines[3] == expandedByTheRules(first)) << "line 4 differs";
}

}  // namespace
