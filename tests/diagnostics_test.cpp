// The diagnostics of pass 2 as values: each error and warning once, with
// its lines, the bytes of the field it is about as the file holds them,
// and for the overlap warning the earlier line it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "run_in_memory.h"

using pellux::CollectedDiagnostic;
using pellux::ColumnRange;
using pellux::Severity;
using pellux::testing::MemoryRun;

namespace {

struct ColumnCase {
    const char* name;
    std::string source;  // the diagnostic looked at is the first of its line
    std::uint64_t line;
    std::string message;
    std::optional<ColumnRange> columns;
};

// The bytes [first, end) of a line; the field shown beside each case.
const ColumnCase kColumnCases[] = {
    // errors
    {"unknown mnemonic", " NOP\n  FOO 1\n END\n", 2, "Syntax Error: FOO unknown op-code", ColumnRange{2, 5}},
    {"unknown term", " LXI H,1+ZAP\n END\n", 1, "Unknown operand type [ZAP]", ColumnRange{9, 12}},
    {"byte too large", " MVI A,300\n END\n", 1, "Operand value too large for 1-byte", ColumnRange{7, 10}},
    {"text joined by an operator", " DB 1,'AB'+1\n END\n", 1, "Unknown operand type ['AB'+1]", ColumnRange{6, 12}},
    {"too many operands", " ADD B,C\n END\n", 1, "Too many operands", ColumnRange{7, 8}},
    {"label defined twice", "L: NOP\nL: NOP\n END\n", 2, "Duplicate definition of L ", ColumnRange{0, 1}},
    {"phase error", " ORG\nX: NOP\n DB 7\n END\n", 2, "Phase error of label in 2nd pass", ColumnRange{0, 1}},
    {"line past column 80", " DB 1" + std::string(90, ' ') + "\n END\n", 1, "Source line truncated",
     ColumnRange{80, 95}},
    {"the line as a whole", " NOP\n", 1, "END statement not found at end of source file", std::nullopt},
    // warnings
    {"ignored operand", " NOP 5\n END\n", 1, "NOP takes no operand: 5 is ignored", ColumnRange{5, 6}},
    {"second operator", " MVI A,1+2+3\n END\n", 1,
     "only one operator counts: in 1+2+3 the right term 2+3 is read as 2, so the value is 3 and +3 is ignored",
     ColumnRange{9, 12}},
    {"mnemonic as label", "NOP\n END\n", 1, "NOP in column 1 is a label, not a mnemonic: the line yields no code",
     ColumnRange{0, 3}},
    // the bytes of the file: tabs before expansion, NULs counted, CR LF
    {"after tabs", "\tNOP\r\n\t\tFOO\r\n\tEND\r\n", 2, "Syntax Error: FOO unknown op-code", ColumnRange{2, 5}},
    {"after a tab in the text", "X:\tDB\t7/2\r\n\tEND\r\n", 1,
     "7/2 is 3.5, not a whole number: the byte stored is 04H, its nearest integer", ColumnRange{6, 9}},
    {"after NUL bytes", std::string(" MVI\0\0 A,7/2\n END\n", 18), 1,
     "7/2 is 3.5, not a whole number: the byte stored is 04H, its nearest integer", ColumnRange{9, 12}},
};

TEST(Diagnostics, NameTheBytesOfTheFieldAtFault) {
    for (const ColumnCase& c : kColumnCases) {
        const MemoryRun run = MemoryRun::assemble(c.source, true);
        const CollectedDiagnostic* found = nullptr;
        for (const CollectedDiagnostic& given : run.diagnostics.all)
            if (given.physicalLine == c.line && !found) found = &given;
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->message, c.message) << c.name;
        EXPECT_EQ(found->columns, c.columns) << c.name;
    }
}

// A line that the read buffer splits keeps its columns: the bytes before
// the split are kept for it.
TEST(Diagnostics, ColumnsOfALineAcrossTwoReads) {
    const std::string filler = " NOP" + std::string(60, ' ') + "\n";
    std::string source;
    while (source.size() + filler.size() < 64 * 1024 - 3) source += filler;
    source += std::string(64 * 1024 - 3 - source.size(), ' ') + "\n";  // the next line starts 2 bytes before the split
    const std::uint64_t line = static_cast<std::uint64_t>(std::count(source.begin(), source.end(), '\n')) + 1;
    source += "\t\tFOO\n END\n";
    const MemoryRun run = MemoryRun::assemble(source, false);
    ASSERT_EQ(run.diagnostics.all.size(), 1u);
    EXPECT_EQ(run.diagnostics.all[0].physicalLine, line);
    EXPECT_EQ(run.diagnostics.all[0].columns, (ColumnRange{2, 5}));
}

// Each error once, from pass 2 (pass 1 only marks the line), with the
// listing's number of its line as the listing gives it.
TEST(Diagnostics, EachErrorOnceWithBothNumbersOfItsLine) {
    MemoryRun run = MemoryRun::assemble(" TITLE X\n NOP\n EJECT\n FOO\n MVI A,300\n END\n", false);
    ASSERT_EQ(run.diagnostics.all.size(), 2u);
    const CollectedDiagnostic& first = run.diagnostics.all[0];
    EXPECT_EQ(first.severity, Severity::Error);
    EXPECT_EQ(first.cause, pellux::WarningCause::Count);
    EXPECT_EQ(first.file, "prog.asm");
    EXPECT_EQ(first.physicalLine, 4u);
    EXPECT_EQ(first.listingLine, 2);
    EXPECT_EQ(run.diagnostics.all[1].physicalLine, 5u);
    EXPECT_EQ(run.diagnostics.all[1].listingLine, 3);
    EXPECT_NE(run.listing().find("****Syntax Error: FOO unknown op-code in 2  below."), std::string::npos);
}

// Bytes over those of an earlier line name that line as a related
// location, by both its numbers, and where the message names it.
TEST(Diagnostics, TheOverlapWarningNamesTheEarlierLine) {
    const MemoryRun run = MemoryRun::assemble(" TITLE X\n ORG 0\n DB 1,2\n ORG 1\n DB 3\n END\n", true);
    const CollectedDiagnostic* overlap = nullptr;
    for (const CollectedDiagnostic& given : run.diagnostics.all)
        if (given.cause == pellux::WarningCause::OverwrittenBytes) overlap = &given;
    ASSERT_NE(overlap, nullptr);
    EXPECT_EQ(overlap->severity, Severity::Warning);
    EXPECT_EQ(overlap->physicalLine, 5u);
    EXPECT_EQ(overlap->listingLine, 4);
    ASSERT_EQ(overlap->related.size(), 1u);
    const pellux::CollectedRelated& earlier = overlap->related[0];
    EXPECT_EQ(earlier.role, pellux::RelatedRole::OverwrittenBytes);
    EXPECT_EQ(earlier.file, "prog.asm");
    EXPECT_EQ(earlier.physicalLine, 3u);
    EXPECT_EQ(earlier.listingLine, 2u);
    EXPECT_EQ(overlap->message.substr(earlier.namedAt, earlier.namedLength), "line 3");
}

}  // namespace
