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
