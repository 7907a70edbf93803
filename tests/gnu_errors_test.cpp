// --gnu-errors: each error also on standard error as SOURCE:LINE, with the
// file as it was opened and the line's number in that file, counted the way
// the reader ends lines, TITLE and EJECT lines included.
#include <gtest/gtest.h>

#include "run_in_memory.h"

using pellux::testing::MemoryRun;

namespace {

struct GnuCase {
    std::string name;
    std::string argument;
    std::string sourcePath;  // where the source lies
    std::string source;
    std::string standardError;
};

void PrintTo(const GnuCase& c, std::ostream* out) { *out << c.name; }

class GnuErrorLines : public ::testing::TestWithParam<GnuCase> {};

TEST_P(GnuErrorLines, NameTheFileOpenedAndTheLineInIt) {
    const GnuCase& c = GetParam();
    MemoryRun run;
    run.gnuErrors = true;
    run.files.files[c.sourcePath] = c.source;
    run.run({c.argument});
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_EQ(run.standardError, c.standardError);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, GnuErrorLines,
    ::testing::Values(
        GnuCase{"TitleAndEjectLinesCount", "prog", "prog.asm",
                "        TITLE   X\r\n        NOP\r\n        MVI     A\r\n        EJECT\r\n        FOO\r\n        END\r\n",
                "prog.asm:3: error: Operand value too large for 1-byte\n"
                "prog.asm:5: error: Syntax Error: FOO unknown op-code\n"},
        GnuCase{"LoneCarriageReturns", "prog", "prog.asm", "        NOP\r        FOO\r        END\r",
                "prog.asm:2: error: Syntax Error: FOO unknown op-code\n"},
        GnuCase{"LoneLineFeeds", "prog", "prog.asm", "        TITLE   X\n\n        FOO\n        END\n",
                "prog.asm:3: error: Syntax Error: FOO unknown op-code\n"},
        // LF CR: the LF ends the line and the CR an empty one.
        GnuCase{"LineFeedThenCarriageReturn", "prog", "prog.asm", "        NOP\n\r        FOO\n\r        END\n\r",
                "prog.asm:3: error: Syntax Error: FOO unknown op-code\n"},
        GnuCase{"MissingEndOnTheLastLine", "prog", "prog.asm", "        EJECT\r\n        NOP\r\n",
                "prog.asm:2: error: END statement not found at end of source file\n"},
        GnuCase{"FoundByTheUpperCaseFallback", "prog", "PROG.ASM", "        EJECT\r\n        FOO\r\n        END\r\n",
                "PROG.ASM:2: error: Syntax Error: FOO unknown op-code\n"},
        GnuCase{"InASubfolder", "sub/prog", "sub/prog.asm", "        TITLE   X\r\n        FOO\r\n        END\r\n",
                "sub/prog.asm:2: error: Syntax Error: FOO unknown op-code\n"},
        GnuCase{"WithItsExtensionTyped", "sub/prog.src", "sub/prog.src", "        FOO\r\n        END\r\n",
                "sub/prog.src:1: error: Syntax Error: FOO unknown op-code\n"}),
    [](const auto& test) { return test.param.name; });

TEST(GnuErrorLines, LeaveTheListingItsOwnNumbers) {
    MemoryRun run;
    run.gnuErrors = true;
    run.files.files["prog.asm"] = "        TITLE   X\r\n        EJECT\r\n        FOO\r\n        END\r\n";
    run.run({"prog"});
    EXPECT_EQ(run.standardError, "prog.asm:3: error: Syntax Error: FOO unknown op-code\n");
    EXPECT_NE(run.listing().find("****Syntax Error: FOO unknown op-code in 1  below."), std::string::npos)
        << run.listing();
}

}  // namespace
