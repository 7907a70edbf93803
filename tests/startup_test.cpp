// Start-up: the argument, the names of the run, the exit status and the
// failures that stop a run before or while it writes its files.
#include <gtest/gtest.h>

#include "lines_to.h"
#include "files/file_names.h"
#include "run_in_memory.h"

using pellux::testing::MemoryRun;

namespace {

// The clean program of these tests: it assembles with status 0, so another status in a test that
// uses it comes from the names, streams or file system set up there. Its MVI also serves as a
// mark, since the programs it competes with in TakesTheFirstNameThatExists hold NOP instead.
const std::string kProgram = "        MVI     A,1\r\n        END\r\n";

// One run's argument, the only file put on disk for it, and the names expected from it. The
// outputs keep the case of the source found, while the console shows the listing in capitals: Prog
// finds Prog.ASM and writes Prog.LST, shown as PROG.LST.
struct NameCase {
    std::string argument;
    std::string sourceOnDisk;
    std::string listing;
    std::string hex;
    std::string shownListing;
};

class OutputNames : public ::testing::TestWithParam<NameCase> {};

// Puts only the one source on disk, so the run has to find it among the names it tries and derive
// its outputs from the name found, not from the argument as typed.
TEST_P(OutputNames, FollowTheSourceFoundBesideIt) {
    const NameCase& c = GetParam();
    MemoryRun run;
    run.files.files[c.sourceOnDisk] = kProgram;
    run.run({c.argument});
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    // count looks without creating; the subscript would add an empty entry for a missing output.
    EXPECT_TRUE(run.files.files.count(c.listing)) << c.listing;
    EXPECT_TRUE(run.files.files.count(c.hex)) << c.hex;
    // The asterisks on both sides pin the whole name: a listing shown with a folder too many or an
    // extension cut short would not match.
    EXPECT_NE(run.consoleText.text.find("Name of the listing file is *" + c.shownListing + "*"), std::string::npos)
        << run.consoleText.text;
    EXPECT_EQ(run.files.files[c.sourceOnDisk], kProgram);
}

// An extension runs from the first dot of the last component, so a.b.c gives a.lst, while the dot
// in sub.dir and the one that begins .hidden start none. Leading blanks of the argument are
// dropped. The tests are named by index because the arguments hold dots and slashes, which a test
// name may not.
INSTANTIATE_TEST_SUITE_P(
    Arguments, OutputNames,
    ::testing::Values(
        NameCase{"prog", "prog.asm", "prog.lst", "prog.hex", "PROG.LST"},
        NameCase{"prog", "PROG.ASM", "PROG.LST", "PROG.HEX", "PROG.LST"},
        NameCase{"Prog", "Prog.ASM", "Prog.LST", "Prog.HEX", "PROG.LST"},
        NameCase{"prog.src", "prog.src", "prog.lst", "prog.hex", "PROG.LST"},
        NameCase{"a.b.c", "a.b.c", "a.lst", "a.hex", "A.LST"},
        NameCase{"sub.dir/prog", "sub.dir/prog.asm", "sub.dir/prog.lst", "sub.dir/prog.hex", "SUB.DIR/PROG.LST"},
        NameCase{"../x.asm", "../x.asm", "../x.lst", "../x.hex", "../X.LST"},
        NameCase{".hidden", ".hidden.asm", ".hidden.lst", ".hidden.hex", ".HIDDEN.LST"},
        NameCase{"  prog", "prog.asm", "prog.lst", "prog.hex", "PROG.LST"},
        // The extension in the other case; the outputs take its case.
        NameCase{"Hello", "Hello.asm", "Hello.lst", "Hello.hex", "HELLO.LST"},
        NameCase{"prog.SRC", "prog.src", "prog.lst", "prog.hex", "PROG.LST"},
        // The last component upper cased, the folders as typed.
        NameCase{"sub/ge", "sub/GE.ASM", "sub/GE.LST", "sub/GE.HEX", "SUB/GE.LST"},
        NameCase{"/work/src/mon", "/work/src/MON.ASM", "/work/src/MON.LST", "/work/src/MON.HEX", "/WORK/SRC/MON.LST"},
        NameCase{"sub/ge.src", "sub/GE.SRC", "sub/GE.LST", "sub/GE.HEX", "SUB/GE.LST"},
        // An extension without letters leaves the case to the stem.
        NameCase{"Prog.1", "Prog.1", "Prog.LST", "Prog.HEX", "PROG.LST"}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

struct LookupCase {
    std::string argument;
    std::vector<std::string> names;  // in the order they are tried
};

class SourceLookup : public ::testing::TestWithParam<LookupCase> {};

// Asks sourceCandidates directly, with no files involved, so that the whole list is seen and not
// just the name at which a run stops.
TEST_P(SourceLookup, TriesTheRuleThenTheOtherCaseThenTheUpperCaseComponent) {
    std::vector<std::string> tried;
    for (const pellux::SourceCandidate& candidate : pellux::sourceCandidates(GetParam().argument))
        tried.push_back(candidate.path);
    // Comparing the vectors checks order and length together: a name tried twice fails as well as
    // one out of place.
    EXPECT_EQ(tried, GetParam().names);
}

// A last component without capitals gets .asm first, any other .ASM; the capitals in /Abs/Dir do
// not count. A name that would repeat is left out: PROG gives two names because its upper-cased
// form is the first one again, and x.1 gives two because its extension has no other case. For
// a.b.c the other case changes all behind the first dot, giving a.B.C.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SourceLookup,
    ::testing::Values(LookupCase{"prog", {"prog.asm", "prog.ASM", "PROG.ASM"}},
                      LookupCase{"Hello", {"Hello.ASM", "Hello.asm", "HELLO.ASM"}},
                      LookupCase{"PROG", {"PROG.ASM", "PROG.asm"}},
                      LookupCase{"sub/ge", {"sub/ge.asm", "sub/ge.ASM", "sub/GE.ASM"}},
                      LookupCase{"/Abs/Dir/x", {"/Abs/Dir/x.asm", "/Abs/Dir/x.ASM", "/Abs/Dir/X.ASM"}},
                      LookupCase{"prog.src", {"prog.src", "prog.SRC", "PROG.SRC"}},
                      LookupCase{"Prog.Src", {"Prog.Src", "Prog.SRC", "PROG.SRC"}},
                      LookupCase{"a.b.c", {"a.b.c", "a.B.C", "A.B.C"}}, LookupCase{"x.1", {"x.1", "X.1"}}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

// All three names tried for Hello exist, and only the first, Hello.ASM, holds the MVI.
TEST(SourceLookup, TakesTheFirstNameThatExists) {
    MemoryRun run;
    run.files.files["Hello.ASM"] = kProgram;
    run.files.files["Hello.asm"] = "        NOP\r\n        END\r\n";
    run.files.files["HELLO.ASM"] = "        NOP\r\n        END\r\n";
    run.run({"Hello"});
    EXPECT_EQ(run.outcome.exitStatus, 0);
    // If another source were taken, Hello.LST would be missing or lack the MVI; a missing one
    // reads as empty text here, so the search fails either way.
    EXPECT_NE(run.files.files["Hello.LST"].find("MVI"), std::string::npos);
}

TEST(Usage, NoSingleNonBlankArgumentShowsTheUsageLineAndCreatesNothing) {
    // The first element is spelled out in full because it gives the list its type; the others, in
    // bare braces, could not.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"   "}, {""}, {"a", "b"}}) {
        MemoryRun run;
        run.run(arguments);
        EXPECT_EQ(run.outcome.exitStatus, 2);
        EXPECT_NE(run.consoleText.text.find("Usage:  PELLUX  filename[.ASM]\n"), std::string::npos);
        EXPECT_TRUE(run.files.files.empty());
    }
}

// The message shows the name in capitals although the first one tried is prog.asm, and it carries
// no program name in front, unlike the other failures reported here.
TEST(MissingSource, IsReportedOnStandardErrorWithoutWaiting) {
    MemoryRun run;
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.standardError, "PROG.ASM not found.\n");
    EXPECT_TRUE(run.files.files.empty());
    // The run ends before the names of its outputs are announced.
    EXPECT_EQ(run.consoleText.text.find("Name of the listing"), std::string::npos);
}

// Status 1 means that the source has errors but the run was completed, so a HEX file is still
// there; status 2, in the other tests, means that the run could not be carried out.
TEST(ExitStatus, TellsErrorsFromACleanRun) {
    EXPECT_EQ(MemoryRun::assemble(kProgram).outcome.exitStatus, 0);
    // MVI lacks its second operand, which is an error of the source and not of the run.
    MemoryRun faulty = MemoryRun::assemble("        MVI     A\r\n        END\r\n");
    EXPECT_EQ(faulty.outcome.exitStatus, 1);
    EXPECT_FALSE(faulty.hex().empty());
}

TEST(SourceWithoutLines, IsAFailureBeforeAnyOutputExists) {
    // Three ways to hold no line: no bytes at all, five NULs, which add nothing to a line, and a
    // 1AH that ends the text before END is reached. The NULs are built by count, as a plain
    // literal would end at the first. The blanks behind \x1A also end the escape, which would
    // otherwise take in the E of END as a hex digit.
    for (const std::string& source : {std::string(), std::string(5, '\0'), std::string("\x1A        END\r\n")}) {
        MemoryRun run = MemoryRun::assemble(source);
        EXPECT_EQ(run.outcome.exitStatus, 2);
        EXPECT_EQ(run.standardError, "pellux: prog.asm: cannot assemble: the file holds no line\n");
        EXPECT_FALSE(run.files.files.count("prog.lst"));
    }
}

TEST(OutputsAreOneFile, AreRefusedBeforeAnythingIsWritten) {
    MemoryRun run;
    run.files.files["prog.asm"] = kProgram;
    // The two names differ and only the link makes them one file, so comparing names would not
    // find it.
    run.files.links["prog.hex"] = "prog.lst";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.standardError, "pellux: prog.hex: cannot create: it is the same file as prog.lst\n");
    // Only the source is there: the listing, though it comes first, was not created either.
    EXPECT_EQ(run.files.files.size(), 1u);
}

// Whichever output the file system refuses, it is refused before any is
// written, and an earlier run's files stay.
TEST(RefusedOutput, StopsTheRunBeforeAnythingIsWritten) {
    // The option and the $CREF line make all four names outputs of the same run, so each is
    // refused in turn while the other three would be free to write.
    for (const std::string output : {"prog.lst", "prog.hex", "prog.crf", "prog.html"}) {
        SCOPED_TRACE(output);
        MemoryRun run;
        run.options.htmlListing = true;
        run.files.files["prog.asm"] = "$CREF   MVI     A,1\r\n        END\r\n";
        run.files.files[output] = "an earlier run's";
        run.files.readOnly.insert(output);
        run.run({"prog"});
        EXPECT_EQ(run.outcome.exitStatus, 2);
        EXPECT_EQ(run.standardError, "pellux: " + output + ": cannot create: Permission denied\n");
        // The source and the earlier file: none of the other three outputs was created before the
        // refusal.
        EXPECT_EQ(run.files.files.size(), 2u);
        EXPECT_EQ(run.files.files[output], "an earlier run's");
    }
}

// An argument with an extension is taken as it stands, so prog.lst is the source, and the listing
// derived from it has the same name.
TEST(SourceIsNeverOverwritten, WhenAnOutputWouldBeTheSourceItself) {
    MemoryRun run;
    run.files.files["prog.lst"] = kProgram;
    run.run({"prog.lst"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.files.files["prog.lst"], kProgram);
    EXPECT_FALSE(run.files.files.count("prog.hex"));
    EXPECT_NE(run.standardError.find("pellux: prog.lst: cannot create: it is the source file"), std::string::npos);
}

// As after pellux prog >> prog.asm: the report goes to the other stream,
// and nothing to the one that is the source.
TEST(StandardStreams, ThatAreTheSourceAreRefusedBeforeAnythingIsWritten) {
    // The descriptors that lead to the source, 1 for standard output and 2 for standard error, and
    // the text expected on each stream.
    struct Case {
        std::vector<int> sourceStreams;
        std::string standardError;
        std::string console;
    };
    const std::string refusal = ": cannot write: it is the source file prog.asm\n";
    // With both streams on the source there is no place left for the report, so the third case
    // expects two empty texts and only the status tells of the failure.
    for (const Case& c : {Case{{1}, "pellux: standard output" + refusal, ""},
                          Case{{2}, "", "pellux: standard error" + refusal}, Case{{1, 2}, "", ""}}) {
        MemoryRun run;
        run.files.files["prog.asm"] = kProgram;
        // The streams are given as log, a link to the source, so they have to be recognised by the
        // file behind the name.
        run.files.links["log"] = "prog.asm";
        for (int descriptor : c.sourceStreams) run.files.standardStreams[descriptor] = "log";
        run.run({"prog"});
        EXPECT_EQ(run.outcome.exitStatus, 2);
        EXPECT_EQ(run.standardError, c.standardError);
        EXPECT_EQ(run.consoleText.text, c.console);
        EXPECT_EQ(run.files.files.size(), 1u);
        EXPECT_EQ(run.files.files["prog.asm"], kProgram);
    }
}

// As after pellux prog > prog.lst: a stream that is an output of the run
// would mix the console text into it (or lose it with an earlier HEX file);
// it is refused like one that is the source, and every file stays as it was.
TEST(StandardStreams, ThatAreAnOutputAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        int descriptor;
        std::string output;
        std::string standardError;
        std::string console;
    };
    const std::string output = "pellux: standard output: cannot write: it is the output file ";
    const std::string error = "pellux: standard error: cannot write: it is the output file ";
    // The page counts as an output because htmlListing is set. prog.crf is refused as well,
    // although kProgram has no $CREF line that would ask for it.
    for (const Case& c :
         {Case{1, "prog.lst", output + "prog.lst\n", ""}, Case{1, "prog.hex", output + "prog.hex\n", ""},
          Case{1, "prog.crf", output + "prog.crf\n", ""}, Case{1, "prog.html", output + "prog.html\n", ""},
          Case{2, "prog.lst", "", error + "prog.lst\n"}, Case{2, "prog.html", "", error + "prog.html\n"}}) {
        SCOPED_TRACE(c.output);
        MemoryRun run;
        run.options.htmlListing = true;
        run.files.files["prog.asm"] = kProgram;
        run.files.files[c.output] = "earlier";
        run.files.standardStreams[c.descriptor] = c.output;
        run.run({"prog"});
        EXPECT_EQ(run.outcome.exitStatus, 2);
        EXPECT_EQ(run.standardError, c.standardError);
        EXPECT_EQ(run.consoleText.text, c.console);
        // The source and the earlier file; the refusal comes before any other output is created.
        EXPECT_EQ(run.files.files.size(), 2u);
        EXPECT_EQ(run.files.files[c.output], "earlier");
    }
}

// Both streams outputs: nowhere to report it, and still nothing written.
TEST(StandardStreams, BothAnOutputGiveStatusTwoAndNoText) {
    MemoryRun run;
    run.files.files["prog.asm"] = kProgram;
    run.files.files["prog.lst"] = "earlier";
    // Both descriptors lead to the listing, so neither can carry the message meant for the other.
    run.files.standardStreams[1] = run.files.standardStreams[2] = "prog.lst";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.consoleText.text, "");
    EXPECT_EQ(run.files.files["prog.lst"], "earlier");
}

// Without --html, NAME.html is no output of the run: a console there is
// written as any file.
TEST(StandardStreams, OnAPageNotAskedForAreTaken) {
    MemoryRun run;
    run.files.files["prog.asm"] = kProgram;
    run.files.files["prog.html"] = "";
    run.files.standardStreams[1] = "prog.html";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
}

// The directory replaces the folder of the source, and the rest of the name is kept. Prog.ASM is
// tried first and is missing, so Prog.asm is found and the outputs get small extensions.
TEST(OutputDirectory, TakesTheOutputsUnderTheirUsualNames) {
    MemoryRun run;
    run.files.files["src/Prog.asm"] = "$CREF   NOP\r\n        END\r\n";
    run.options.outputDirectory = "build/out";
    run.run({"src/Prog"});
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    for (const char* name : {"build/out/Prog.lst", "build/out/Prog.hex", "build/out/Prog.crf"})
        EXPECT_TRUE(run.files.files.count(name)) << name;
    // The source and the three outputs: nothing was written beside the source as well.
    EXPECT_EQ(run.files.files.size(), 4u);
    EXPECT_NE(run.consoleText.text.find("Name of the object file is *BUILD/OUT/PROG.HEX*"), std::string::npos)
        << run.consoleText.text;
    // The listing names the source.
    EXPECT_EQ(run.files.files["build/out/Prog.lst"].rfind("SRC/PROG.ASM", 0), 0u);
}

// A quiet build: nothing on the console, each error once on standard error
// in the form of --gnu-errors, which then adds nothing; the same files.
TEST(Quiet, GivesEachErrorOnceOnStandardErrorAndNothingOnTheConsole) {
    // Two faulty lines behind a good one, so that the line numbers, counted from 1, the order and
    // the single report of each error can all be seen.
    const std::string faulty = "        NOP\r\n        MVI     A\r\n        FOO\r\n        END\r\n";
    const std::string errors =
        "prog.asm:2: error: Operand value too large for 1-byte\n"
        "prog.asm:3: error: Syntax Error: FOO unknown op-code\n";
    // The same source without the option, kept for its files.
    MemoryRun loud = MemoryRun::assemble(faulty);
    for (const bool gnuErrors : {false, true}) {
        MemoryRun quiet;
        quiet.options.quiet = true;
        quiet.options.gnuErrors = gnuErrors;
        quiet.files.files["prog.asm"] = faulty;
        quiet.run({"prog"});
        EXPECT_EQ(quiet.outcome.exitStatus, 1);
        EXPECT_EQ(quiet.consoleText.text, "");
        EXPECT_EQ(quiet.standardError, errors) << "with --gnu-errors: " << gnuErrors;
        // Compares names and contents of all files at once: the option may change what the streams
        // get, but not a byte of the listing or the HEX file.
        EXPECT_EQ(quiet.files.files, loud.files.files);
    }

    // The extended language's errors alike.
    MemoryRun extended;
    extended.options.quiet = extended.options.extended = true;
    extended.files.files["prog.asm"] = faulty;
    extended.run({"prog"});
    EXPECT_EQ(extended.outcome.exitStatus, 1);
    EXPECT_EQ(extended.consoleText.text, "");
    // Only the place and the form are checked here, not the wording of the message.
    EXPECT_TRUE(extended.standardError.starts_with("prog.asm:2: error: ")) << extended.standardError;

    MemoryRun clean;
    clean.options.quiet = true;
    clean.files.files["prog.asm"] = kProgram;
    clean.run({"prog"});
    EXPECT_EQ(clean.outcome.exitStatus, 0);
    EXPECT_EQ(clean.consoleText.text, "");
    EXPECT_EQ(clean.standardError, "");
}

// Unlike a read-only output, which is refused before anything is written, this one fails only when
// it is created. By then the listing exists and stays, while the HEX file of the earlier run is
// gone, so it cannot be mistaken for the result of this one.
TEST(EnvironmentFailure, NamesTheFileAndKeepsWhatWasWritten) {
    MemoryRun run;
    run.files.files["prog.asm"] = kProgram;
    run.files.files["prog.hex"] = ":00000001FF\r\n";  // an earlier run's
    run.files.failOnCreate["prog.hex"] = "Read-only file system";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.standardError, "pellux: prog.hex: cannot create: Read-only file system\n");
    EXPECT_TRUE(run.files.files.count("prog.lst"));
    EXPECT_FALSE(run.files.files.count("prog.hex")) << "an incomplete run left a HEX file";
}

}  // namespace

#include <new>

#include "console/screen_console.h"

namespace {

// Memory that runs out while pass 2 starts: the run ends with a message and
// exit status 2, the files keep what they hold and the terminal is given
// back, never an abort.
class MemoryRunsOut : public pellux::MemoryFileSystem {
public:
    // Fails for the HEX file alone; the listing is created as usual, which is how the test gets a
    // run that has already written something when memory runs out.
    std::unique_ptr<pellux::ByteSink> createReplacing(const std::string& name) override {
        if (name == "prog.hex") throw std::bad_alloc();
        return MemoryFileSystem::createReplacing(name);
    }
};

TEST(OutOfMemory, EndsTheRunWithAMessageAndTheTerminalBack) {
    pellux::testing::StringSink terminal;
    MemoryRunsOut files;
    files.files["prog.asm"] = kProgram;
    std::string standardError;
    // Declared outside the block because it is checked after the console is gone.
    pellux::RunOutcome outcome;
    {
        // The block ends the console's life before the terminal text is examined, so that whatever
        // its destructor writes is included. The 25 rows and 80 columns return in the cursor
        // position expected below.
        pellux::ScreenConsole console(terminal, 25, 80, true, nullptr);
        pellux::testing::LinesTo errorLines{[&](const std::string& line) { standardError += line + "\n"; }};
        pellux::Platform platform{console, files, errorLines, pellux::testing::fixedListingTime};
        outcome = pellux::runAssembler({"prog"}, pellux::RunOptions{}, platform);
    }
    EXPECT_EQ(outcome.exitStatus, 2);
    // Running out of memory is a failure of the run, not a stop by a signal.
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(standardError, "pellux: out of memory\n");
    EXPECT_TRUE(files.files.count("prog.lst"));
    // Pass 1's status row, then the terminal as it was.
    EXPECT_NE(terminal.text.find("Pass ONE in progress."), std::string::npos);
    // Plain attributes, the scrolling region back to the full screen, the cursor visible and moved
    // to row 25, column 80, then one blank.
    const std::string restore = "\x1b[0m\x1b[r\x1b[?25h\x1b[25;80H ";
    // Has to come before the comparison: with a shorter text the unsigned subtraction would wrap
    // round and substr would throw.
    ASSERT_GE(terminal.text.size(), restore.size());
    // Compares the very end of the text, so nothing may be written to the terminal after it is
    // given back.
    EXPECT_EQ(terminal.text.substr(terminal.text.size() - restore.size()), restore);
}

}  // namespace
