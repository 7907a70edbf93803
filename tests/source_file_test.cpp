// Lines as the assembler reads them: tabs expanded where the line stands,
// NULs counting no column, across the boundaries of the read chunks.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/memory_files.h"
#include "files/text_files.h"

using namespace std::string_literals;

namespace {

// The lines as readLine copies them, and as takeLine shows them in place.
std::vector<std::string> copiedLinesOf(const std::string& text) {
    pellux::MemoryFileSystem files;
    files.files["s.asm"] = text;
    pellux::SourceFile source(files.openForReading("s.asm").source, "s.asm");
    std::vector<std::string> lines;
    for (std::string line; source.readLine(line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> takenLinesOf(const std::string& text) {
    pellux::MemoryFileSystem files;
    files.files["s.asm"] = text;
    pellux::SourceFile source(files.openForReading("s.asm").source, "s.asm");
    std::vector<std::string> lines;
    for (std::string_view line; source.takeLine(line);) lines.emplace_back(line);
    return lines;
}

// Both ways of reading must give the same lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines = copiedLinesOf(text);
    EXPECT_TRUE(takenLinesOf(text) == lines) << "takeLine differs from readLine";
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

namespace {

constexpr std::size_t kChunk = 64 * 1024;  // what a read of the file takes

TEST(SourceFile, LinesTakenInPlaceAreTheLinesCopied) {
    // takeLine shows a line in the read buffer only when it lies there whole,
    // its line end known, with no tab, NUL or 1AH byte. The first line of a
    // file is formed (nothing was read before it): each text comes behind one.
    const std::string head = "FIRST\r\n";
    const std::size_t rest = kChunk - head.size();  // of the first read
    const std::string filler(rest - 1, 'x');
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"each line end", "A\r\nB\nC\rD", {"A", "B", "C", "D"}},
        {"empty lines", "\r\n\n\r\r\n", {"", "", "", ""}},
        {"tab, NUL and other control bytes", "\tA\r\nB\0C\n\x01\x1B\x7F\r\n"s, {"        A", "BC", "\x01\x1B\x7F"}},
        {"1AH ends the text within a line",
         "AB\r\nCD\x1A"
         "EF\r\n",
         {"AB", "CD"}},
        {"1AH alone on the last line", "AB\r\n\x1A", {"AB"}},
        {"NUL between CR and LF", "A\r\0\nB\r\n"s, {"A", "B"}},
        {"CR the last byte of a read, LF the first of the next", filler + "\r\nNEXT\r\n", {filler, "NEXT"}},
        {"CR the last byte of a read, a line behind it", filler + "\rNEXT", {filler, "NEXT"}},
        {"CR the last byte of the file", "AB\r", {"AB"}},
        {"a line across two reads",
         std::string(rest - 5, 'y') + "\r\nABCDEFG\r\nH\n",
         {std::string(rest - 5, 'y'), "ABCDEFG", "H"}},
        {"a read that ends with a line end",
         std::string(rest - 2, 'z') + "\r\nAFTER",
         {std::string(rest - 2, 'z'), "AFTER"}},
        {"a line filling a read without a line end", std::string(rest, 'w'), {std::string(rest, 'w')}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines{"FIRST"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        EXPECT_TRUE(takenLinesOf(head + c.text) == lines) << c.what;
        EXPECT_TRUE(copiedLinesOf(head + c.text) == lines) << c.what;
    }
}

TEST(SourceFile, ColumnsOfALineTakenInPlaceOrFormed) {
    // rawColumns maps the columns of the line read last back to the file's
    // bytes, whether the line was taken where it stands or formed.
    const std::string text =
        "LXI H,1\r\nMVI A,2\r\nA\tB\0C\r\n"s + std::string(kChunk - 29, 'q') + "\r\nACROSS THE READ\r\n";
    const struct {
        std::size_t line;  // 0-based
        std::size_t first, end;
        bool found;
        std::size_t rawFirst, rawEnd;
    } cases[] = {
        {0, 4, 5, true, 4, 5},    // the first line, formed
        {1, 4, 5, true, 4, 5},    // taken in place
        {1, 6, 8, false, 0, 0},   // beyond the line
        {2, 8, 10, true, 2, 5},   // behind the tab, over the NUL
        {2, 2, 8, true, 1, 2},    // the tab's blanks
        {4, 7, 10, true, 7, 10},  // a line whose first bytes came in the read before
    };
    for (const auto& c : cases) {
        for (const bool taken : {false, true}) {
            pellux::MemoryFileSystem files;
            files.files["s.asm"] = text;
            pellux::SourceFile source(files.openForReading("s.asm").source, "s.asm");
            std::string copied;
            std::string_view line;
            for (std::size_t i = 0; i <= c.line; ++i)
                ASSERT_TRUE(taken ? source.takeLine(line) : source.readLine(copied));
            std::size_t rawFirst = 0;
            std::size_t rawEnd = 0;
            ASSERT_EQ(source.rawColumns(c.first, c.end, rawFirst, rawEnd), c.found) << c.line << " " << c.first;
            if (!c.found) continue;
            EXPECT_EQ(rawFirst, c.rawFirst) << c.line << " " << c.first << (taken ? " taken" : " copied");
            EXPECT_EQ(rawEnd, c.rawEnd) << c.line << " " << c.first << (taken ? " taken" : " copied");
        }
    }
}

}  // namespace
