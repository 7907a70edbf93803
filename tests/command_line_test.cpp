// The command line: each option in its forms, the folder of -o, "--", the
// first --help, --version or mistake deciding, and the exact usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"
#include "driver/run_options.h"

namespace {

using pellux::CommandAction;
using pellux::RunOptions;
using Arguments = std::vector<std::string>;

// The options with one flag set, or with an output folder.
RunOptions with(bool RunOptions::*flag) {
    RunOptions options;
    options.*flag = true;
    return options;
}
RunOptions gnu() { return with(&RunOptions::gnuErrors); }
RunOptions html() { return with(&RunOptions::htmlListing); }
RunOptions quiet() { return with(&RunOptions::quiet); }
RunOptions warnings() { return with(&RunOptions::warnings); }
RunOptions fatal() { return with(&RunOptions::fatalWarnings); }
RunOptions watching() { return with(&RunOptions::watch); }
RunOptions into(const std::string& folder) {
    RunOptions options;
    options.outputDirectory = folder;
    return options;
}

struct RunCase {
    Arguments arguments;
    RunOptions options;
    Arguments sources;
};

class CommandLineRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineRun, GivesTheOptionsAndTheSources) {
    const RunCase& c = GetParam();
    const pellux::CommandLine line = pellux::parseCommandLine(c.arguments);
    EXPECT_EQ(line.action, CommandAction::Run);
    EXPECT_TRUE(line.options == c.options);
    EXPECT_EQ(line.sources, c.sources);
    EXPECT_TRUE(line.errorLines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRun,
    ::testing::Values(
        RunCase{{}, {}, {}}, RunCase{{"prog"}, {}, {"prog"}}, RunCase{{"--gnu-errors", "prog"}, gnu(), {"prog"}},
        RunCase{{"--html", "prog"}, html(), {"prog"}}, RunCase{{"-q", "prog"}, quiet(), {"prog"}},
        RunCase{{"--quiet", "prog"}, quiet(), {"prog"}}, RunCase{{"-W", "prog"}, warnings(), {"prog"}},
        RunCase{{"--warnings", "prog"}, warnings(), {"prog"}}, RunCase{{"--fatal-warnings", "prog"}, fatal(), {"prog"}},
        RunCase{{"-Werror", "prog"}, fatal(), {"prog"}}, RunCase{{"--watch", "prog"}, watching(), {"prog"}},
        RunCase{{"-o", "out", "prog"}, into("out"), {"prog"}},
        RunCase{{"--output-dir", "out", "prog"}, into("out"), {"prog"}},
        RunCase{{"-oout", "prog"}, into("out"), {"prog"}}, RunCase{{"--output-dir=out", "prog"}, into("out"), {"prog"}},
        // The argument after -o is the folder, whatever it looks like.
        RunCase{{"-o", "-q", "prog"}, into("-q"), {"prog"}},
        RunCase{{"-o", "--help", "prog"}, into("--help"), {"prog"}},
        RunCase{{"-o", "--", "-q"},
                [] {
                    RunOptions o = into("--");
                    o.quiet = true;
                    return o;
                }(),
                {}},
        // Options after the source count as well; a repeated one is taken
        // again, the last folder wins.
        RunCase{{"prog", "-q"}, quiet(), {"prog"}}, RunCase{{"-q", "--quiet", "-q", "prog"}, quiet(), {"prog"}},
        RunCase{{"-o", "a", "--output-dir=b", "prog"}, into("b"), {"prog"}},
        RunCase{{"--gnu-errors", "--html", "-q", "-W", "-Werror", "-ox", "p"},
                [] {
                    RunOptions o = into("x");
                    o.gnuErrors = o.htmlListing = o.quiet = o.warnings = o.fatalWarnings = true;
                    return o;
                }(),
                {"p"}},
        // After "--" every argument is a source, "--" too.
        RunCase{{"--", "-dash"}, {}, {"-dash"}}, RunCase{{"--", "--help"}, {}, {"--help"}},
        RunCase{{"-q", "--", "--", "-x"}, quiet(), {"--", "-x"}}, RunCase{{"--"}, {}, {}},
        // "-", an empty and a blank argument are sources; so are all of two.
        RunCase{{"-"}, {}, {"-"}}, RunCase{{""}, {}, {""}}, RunCase{{"  prog"}, {}, {"  prog"}},
        RunCase{{"a", "-q", "b"}, quiet(), {"a", "b"}}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

struct StopCase {
    Arguments arguments;
    CommandAction action;
    // For a usage error, the problem named on the first line.
    std::string problem;
};

class CommandLineStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(CommandLineStop, TheFirstHelpVersionOrMistakeDecides) {
    const StopCase& c = GetParam();
    const pellux::CommandLine line = pellux::parseCommandLine(c.arguments);
    ASSERT_EQ(line.action, c.action);
    switch (c.action) {
    case CommandAction::ShowHelp:
        EXPECT_EQ(line.output, pellux::parseCommandLine(Arguments{"--help"}).output);
        EXPECT_EQ(line.exitStatus, 0);
        break;
    case CommandAction::ShowVersion:
        EXPECT_EQ(line.output, std::string("pellux ") + pellux::kVersion + "\n");
        EXPECT_EQ(line.exitStatus, 0);
        break;
    case CommandAction::UsageError:
        EXPECT_EQ(line.errorLines, (Arguments{"pellux: " + c.problem, "Usage:  PELLUX  filename[.ASM]"}));
        EXPECT_EQ(line.exitStatus, 2);
        EXPECT_TRUE(line.output.empty());
        break;
    case CommandAction::Run: FAIL();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineStop,
    ::testing::Values(
        StopCase{{"-h"}, CommandAction::ShowHelp, ""}, StopCase{{"--help"}, CommandAction::ShowHelp, ""},
        StopCase{{"prog", "-h", "-x"}, CommandAction::ShowHelp, ""},
        StopCase{{"--help", "--version"}, CommandAction::ShowHelp, ""},
        StopCase{{"--help", "-o"}, CommandAction::ShowHelp, ""},
        StopCase{{"--version"}, CommandAction::ShowVersion, ""},
        StopCase{{"--version", "--help"}, CommandAction::ShowVersion, ""},
        StopCase{{"-q", "prog", "--version"}, CommandAction::ShowVersion, ""},
        StopCase{{"-x", "prog"}, CommandAction::UsageError, "unknown option -x"},
        StopCase{{"-x", "--help"}, CommandAction::UsageError, "unknown option -x"},
        StopCase{{"prog", "--no-such-option"}, CommandAction::UsageError, "unknown option --no-such-option"},
        StopCase{{"-Wfoo"}, CommandAction::UsageError, "unknown option -Wfoo"},
        StopCase{{"--html=yes"}, CommandAction::UsageError, "unknown option --html=yes"},
        StopCase{{"--version=2"}, CommandAction::UsageError, "unknown option --version=2"},
        StopCase{{"-qW"}, CommandAction::UsageError, "unknown option -qW"},
        StopCase{{"---"}, CommandAction::UsageError, "unknown option ---"},
        // The option is shown safely.
        StopCase{{"-\x1B[2J"}, CommandAction::UsageError, "unknown option -\\x1B[2J"},
        StopCase{{"-o"}, CommandAction::UsageError, "option -o needs a folder"},
        StopCase{{"prog", "-o"}, CommandAction::UsageError, "option -o needs a folder"},
        StopCase{{"-o", "", "prog"}, CommandAction::UsageError, "option -o needs a folder"},
        StopCase{{"--output-dir"}, CommandAction::UsageError, "option --output-dir needs a folder"},
        StopCase{{"--output-dir", ""}, CommandAction::UsageError, "option --output-dir needs a folder"},
        StopCase{{"--output-dir=", "prog"}, CommandAction::UsageError, "option --output-dir needs a folder"},
        StopCase{{"-q", "-o"}, CommandAction::UsageError, "option -o needs a folder"},
        StopCase{{"-o", "x", "-x", "--version"}, CommandAction::UsageError, "unknown option -x"}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

TEST(CommandLineHelp, ListsEveryOptionAfterTheUsageLine) {
    const std::string help = pellux::parseCommandLine(Arguments{"-h"}).output;
    EXPECT_EQ(help.rfind("Usage:  PELLUX  filename[.ASM]\n\n", 0), 0u) << help;
    for (const char* option : {"--gnu-errors", "--html", "-W,", "--warnings", "--fatal-warnings", "-Werror", "-o,",
                               "--output-dir DIR", "-q,", "--quiet", "--watch", "-h,", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// main hands over argv as it is: the program's name is not an argument.
TEST(CommandLineArgv, SkipsTheProgramName) {
    const char* const argv[] = {"pellux", "-o", "out", "--", "-prog", nullptr};
    const pellux::CommandLine line = pellux::parseCommandLine(5, argv);
    EXPECT_EQ(line.action, CommandAction::Run);
    EXPECT_TRUE(line.options == into("out"));
    EXPECT_EQ(line.sources, Arguments{"-prog"});
}

}  // namespace
