// --gnu-errors: each error also on standard error as SOURCE:LINE, with the
// file as it was opened and the line's number in that file, counted the way
// the reader ends lines, TITLE and EJECT lines included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hardening_child.h"
#include "run_in_memory.h"
#include "tmux_session.h"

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
    run.options.gnuErrors = true;
    run.files.files[c.sourcePath] = c.source;
    run.run({c.argument});
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_EQ(run.standardError, c.standardError);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, GnuErrorLines,
    ::testing::Values(
        GnuCase{
            "TitleAndEjectLinesCount", "prog", "prog.asm",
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
    run.options.gnuErrors = true;
    run.files.files["prog.asm"] = "        TITLE   X\r\n        EJECT\r\n        FOO\r\n        END\r\n";
    run.run({"prog"});
    EXPECT_EQ(run.standardError, "prog.asm:3: error: Syntax Error: FOO unknown op-code\n");
    EXPECT_NE(run.listing().find("****Syntax Error: FOO unknown op-code in 1  below."), std::string::npos)
        << run.listing();
    ASSERT_EQ(run.diagnostics.all.size(), 1u);
    EXPECT_EQ(run.diagnostics.all[0].physicalLine, 3u);
    EXPECT_EQ(run.diagnostics.all[0].listingLine, 1);
}

// Standard error is held and sent before each flush of the console text:
// where both streams are one file (2>&1), the lines of the errors and
// warnings come after the names shown before the passes and before the
// console text of pass 2 (the echo of the faulty line, the summary), once.
TEST(GnuErrorLines, ComeBeforeTheConsoleTextOfPass2WhereBothStreamsAreOneFile) {
    pellux::testing::ScratchDir dir;
    pellux::testing::writeWholeFile(dir / "prog.asm",
                                    "        NOP\r\n        FOO\r\n        MVI     A,1+2+3\r\n        END\r\n");
    const std::string command = "cd " + pellux::testing::shellQuoted(dir.path().string()) + " && SOURCE_DATE_EPOCH=0 " +
                                pellux::testing::shellQuoted(PELLUX_BINARY) +
                                " --gnu-errors -W prog > both 2>&1 < /dev/null; echo $?";
    EXPECT_EQ(pellux::testing::runCommand(command), "1\n");
    const std::string both = pellux::testing::readWholeFile(dir / "both");
    const std::string error = "prog.asm:2: error: Syntax Error: FOO unknown op-code\n";
    const std::string warning = "prog.asm:3: warning: only one operator counts";
    const std::size_t names = both.find("(if selected)");
    const std::size_t errorAt = both.find(error);
    const std::size_t warningAt = both.find(warning);
    const std::size_t echo = both.find("****Syntax Error");
    ASSERT_NE(names, std::string::npos) << both;
    ASSERT_NE(errorAt, std::string::npos) << both;
    ASSERT_NE(warningAt, std::string::npos) << both;
    EXPECT_LT(names, errorAt) << both;
    EXPECT_LT(errorAt, warningAt) << both;
    EXPECT_LT(warningAt, echo) << both;
    EXPECT_EQ(both.find(error, errorAt + 1), std::string::npos) << "written twice: " << both;
    EXPECT_EQ(both.find(warning, warningAt + 1), std::string::npos) << "written twice: " << both;
    EXPECT_NE(both.find("Assembly completed!", echo), std::string::npos) << both;
}

}  // namespace
