// Start-up: the argument, the names of the run, the exit status and the
// failures that stop a run before or while it writes its files.
#include <gtest/gtest.h>

#include "run_in_memory.h"

using pellux::testing::MemoryRun;

namespace {

const std::string kProgram = "        MVI     A,1\r\n        END\r\n";

struct NameCase {
    std::string argument;
    std::string sourceOnDisk;
    std::string listing;
    std::string hex;
    std::string shownListing;
};

class OutputNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNames, FollowTheSourceFoundBesideIt) {
    const NameCase& c = GetParam();
    MemoryRun run;
    run.files.files[c.sourceOnDisk] = kProgram;
    run.run({c.argument});
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(run.files.files.count(c.listing)) << c.listing;
    EXPECT_TRUE(run.files.files.count(c.hex)) << c.hex;
    EXPECT_NE(run.consoleText.text.find("Name of the listing file is *" + c.shownListing + "*"), std::string::npos)
        << run.consoleText.text;
    EXPECT_EQ(run.files.files[c.sourceOnDisk], kProgram);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, OutputNames,
    ::testing::Values(NameCase{"prog", "prog.asm", "prog.lst", "prog.hex", "PROG.LST"},
                      NameCase{"prog", "PROG.ASM", "PROG.LST", "PROG.HEX", "PROG.LST"},
                      NameCase{"Prog", "Prog.ASM", "Prog.LST", "Prog.HEX", "PROG.LST"},
                      NameCase{"prog.src", "prog.src", "prog.lst", "prog.hex", "PROG.LST"},
                      NameCase{"a.b.c", "a.b.c", "a.lst", "a.hex", "A.LST"},
                      NameCase{"sub.dir/prog", "sub.dir/prog.asm", "sub.dir/prog.lst", "sub.dir/prog.hex",
                               "SUB.DIR/PROG.LST"},
                      NameCase{"../x.asm", "../x.asm", "../x.lst", "../x.hex", "../X.LST"},
                      NameCase{".hidden", ".hidden.asm", ".hidden.lst", ".hidden.hex", ".HIDDEN.LST"},
                      NameCase{"  prog", "prog.asm", "prog.lst", "prog.hex", "PROG.LST"}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

TEST(Usage, NoSingleNonBlankArgumentShowsTheUsageLineAndCreatesNothing) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"   "}, {""}, {"a", "b"}}) {
        MemoryRun run;
        run.run(arguments);
        EXPECT_EQ(run.outcome.exitStatus, 2);
        EXPECT_NE(run.consoleText.text.find("Usage:  PELLUX  filename[.ASM]\n"), std::string::npos);
        EXPECT_TRUE(run.files.files.empty());
    }
}

TEST(MissingSource, IsReportedOnStandardErrorWithoutWaiting) {
    MemoryRun run;
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.standardError, "PROG.ASM not found.\n");
    EXPECT_TRUE(run.files.files.empty());
    EXPECT_EQ(run.consoleText.text.find("Name of the listing"), std::string::npos);
}

TEST(ExitStatus, TellsErrorsFromACleanRun) {
    EXPECT_EQ(MemoryRun::assemble(kProgram).outcome.exitStatus, 0);
    MemoryRun faulty = MemoryRun::assemble("        MVI     A\r\n        END\r\n");
    EXPECT_EQ(faulty.outcome.exitStatus, 1);
    EXPECT_FALSE(faulty.hex().empty());
}

TEST(SourceWithoutLines, IsAFailureBeforeAnyOutputExists) {
    for (const std::string& source : {std::string(), std::string(5, '\0'), std::string("\x1A        END\r\n")}) {
        MemoryRun run = MemoryRun::assemble(source);
        EXPECT_EQ(run.outcome.exitStatus, 2);
        EXPECT_EQ(run.standardError, "pellux: prog.asm: cannot assemble: the file holds no line\n");
        EXPECT_FALSE(run.files.files.count("prog.lst"));
    }
}

TEST(SourceIsNeverOverwritten, WhenAnOutputWouldBeTheSourceItself) {
    MemoryRun run;
    run.files.files["prog.lst"] = kProgram;
    run.run({"prog.lst"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.files.files["prog.lst"], kProgram);
    EXPECT_FALSE(run.files.files.count("prog.hex"));
    EXPECT_NE(run.standardError.find("pellux: prog.lst: cannot create: it is the source file"), std::string::npos);
}

TEST(EnvironmentFailure, NamesTheFileAndKeepsWhatWasWritten) {
    MemoryRun run;
    run.files.files["prog.asm"] = kProgram;
    run.files.failOnCreate["prog.hex"] = "Read-only file system";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.standardError, "pellux: prog.hex: cannot create: Read-only file system\n");
    EXPECT_TRUE(run.files.files.count("prog.lst"));
}

}  // namespace
