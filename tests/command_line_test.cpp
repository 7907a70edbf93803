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
    // A fresh RunOptions holds the defaults, and flag names the one bool member to change.
    // with(&RunOptions::quiet) therefore differs from a default object in quiet alone, and the
    // parser's result has to equal it.
    RunOptions options;
    options.*flag = true;
    return options;
}
// These shorthands name the expected result, not the spelling that led to it, so -q and --quiet
// are both held against quiet(), and --fatal-warnings and -Werror against fatal(). warnings() and
// fatal() set different members: -Werror is not expected to switch on warnings as well.
RunOptions gnu() { return with(&RunOptions::gnuErrors); }
RunOptions html() { return with(&RunOptions::htmlListing); }
RunOptions quiet() { return with(&RunOptions::quiet); }
RunOptions warnings() { return with(&RunOptions::warnings); }
RunOptions fatal() { return with(&RunOptions::fatalWarnings); }
RunOptions watching() { return with(&RunOptions::watch); }
// An empty list stands for -x with no -I at all. The folders are expected in the order of the
// command line, whether joined to -I or given as the next argument: -I lib -Iinc -I -q gives lib,
// inc, -q, the last being a folder although it looks like an option.
RunOptions extended(std::vector<std::string> includeFolders) {
    RunOptions options = with(&RunOptions::extended);
    options.includeFolders = std::move(includeFolders);
    return options;
}
// The images asked for, laid out as the layout says.
RunOptions images(bool bin, bool com, pellux::BinaryLayout layout = {}) {
    RunOptions options;
    options.binImage = bin;
    options.comProgram = com;
    options.binLayout = layout;
    return options;
}
// The braces fill the layout in the order fill, start, size, and an empty pair leaves that part as
// it is when its option was not given. A wrong order here would still compile in places, since the
// parts are all numbers.
pellux::BinaryLayout startingAt(std::uint16_t start, std::uint8_t fill = 0) { return {fill, start, {}}; }
// The size is wider than the start because a full image has 65536 bytes, one more than 16 bits can
// hold: --bin-size=64k must come out as 0x10000 and not wrap to 0.
pellux::BinaryLayout sized(std::uint32_t size) { return {0, {}, size}; }
pellux::BinaryLayout filled(std::uint8_t fill) { return {fill, {}, {}}; }
// The two parts are set independently: --sym-colons alone asks for the file in name order with
// colons, and a later --sym=by-address changes the order but keeps the colons. A plain --sym after
// --sym=by-address does not put the order back to by-name.
RunOptions symbols(pellux::SymbolOrder order, bool colons = false) {
    RunOptions options;
    options.symbolFile = pellux::SymbolFileForm{order, colons};
    return options;
}
// The folder is compared as the very text that was given. Nothing is created or looked up, so
// names such as "--help" serve as well as real folders.
RunOptions into(const std::string& folder) {
    RunOptions options;
    options.outputDirectory = folder;
    return options;
}

// One command line that must lead to a run, without the program's name, with the options and the
// sources expected from it. A row with {} for the options asks for the defaults, and one with {}
// for the sources asks for an empty list, which is not a usage error at this stage.
struct RunCase {
    Arguments arguments;
    RunOptions options;
    Arguments sources;
};

class CommandLineRun : public ::testing::TestWithParam<RunCase> {};

// Each row is parsed afresh, so nothing carries over from one to the next. The error lines are
// checked too: a command line that runs must not leave a message behind.
TEST_P(CommandLineRun, GivesTheOptionsAndTheSources) {
    const RunCase& c = GetParam();
    const pellux::CommandLine line = pellux::parseCommandLine(c.arguments);
    EXPECT_EQ(line.action, CommandAction::Run);
    EXPECT_TRUE(line.options == c.options);
    EXPECT_EQ(line.sources, c.sources);
    EXPECT_TRUE(line.errorLines.empty());
}

// The rows are named by their position, case0, case1 and so on, so a row put in the middle renames
// those after it, which matters to a saved test filter. Several rows reach one value by different
// spellings: 0F800H, f800h, 63488 and 0xF800 are the same start address, and 2K and 800H are both
// 2048 bytes.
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
                    // The first "--" is used up as the folder of -o, so it does not end the
                    // options. The -q behind it is still an option, and no source is left.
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
                    // Five switches, the joined form -ox and a source in one line: each option
                    // must take effect without disturbing the others, and the x belongs to -o as
                    // its folder and is not read as the option -x.
                    RunOptions o = into("x");
                    o.gnuErrors = o.htmlListing = o.quiet = o.warnings = o.fatalWarnings = true;
                    return o;
                }(),
                {"p"}},
        // The extended language and its include folders, in order.
        RunCase{{"-x", "p"}, extended({}), {"p"}}, RunCase{{"--extended", "p"}, extended({}), {"p"}},
        RunCase{{"-x", "-I", "lib", "-Iinc", "-I", "-q", "p"}, extended({"lib", "inc", "-q"}), {"p"}},
        RunCase{{"-x", "--hide-unassembled", "p"},
                [] {
                    // Hiding unassembled lines is accepted together with -x; the same option
                    // without -x is among the usage errors further down. The flag is therefore set
                    // on top of extended({}) and not on default options.
                    RunOptions o = extended({});
                    o.hideUnassembled = true;
                    return o;
                }(),
                {"p"}},
        RunCase{{"-x", "--macro-code-only", "p"},
                [] {
                    // As with the option before it, -x has to be there too, so the expected result
                    // carries both flags.
                    RunOptions o = extended({});
                    o.macroCodeOnly = true;
                    return o;
                }(),
                {"p"}},
        // After "--" every argument is a source, "--" too.
        RunCase{{"--", "-dash"}, {}, {"-dash"}}, RunCase{{"--", "--help"}, {}, {"--help"}},
        RunCase{{"-q", "--", "--", "-x"}, quiet(), {"--", "-x"}}, RunCase{{"--"}, {}, {}},
        // "-", an empty and a blank argument are sources; so are all of two.
        RunCase{{"-"}, {}, {"-"}}, RunCase{{""}, {}, {""}}, RunCase{{"  prog"}, {}, {"  prog"}},
        RunCase{{"a", "-q", "b"}, quiet(), {"a", "b"}},
        // The images and their layout; numbers as the source writes them,
        // or as C does, a size also in kilobytes.
        RunCase{{"--bin", "p"}, images(true, false), {"p"}}, RunCase{{"--com", "p"}, images(false, true), {"p"}},
        RunCase{{"--bin", "--com", "p"}, images(true, true), {"p"}},
        RunCase{{"--bin", "--bin-start=0F800H", "p"}, images(true, false, startingAt(0xF800)), {"p"}},
        RunCase{{"--bin-start=f800h", "--bin", "p"}, images(true, false, startingAt(0xF800)), {"p"}},
        RunCase{{"--bin", "--bin-start=63488", "p"}, images(true, false, startingAt(0xF800)), {"p"}},
        RunCase{{"--bin", "--bin-start=0xF800", "p"}, images(true, false, startingAt(0xF800)), {"p"}},
        RunCase{{"--bin", "--bin-start=0", "p"}, images(true, false, startingAt(0)), {"p"}},
        RunCase{{"--bin", "--bin-start=0FFFFH", "--bin-fill=255", "p"},
                images(true, false, startingAt(0xFFFF, 0xFF)),
                {"p"}},
        RunCase{{"--bin", "--bin-size=2K", "p"}, images(true, false, sized(2048)), {"p"}},
        RunCase{{"--bin", "--bin-size=800H", "p"}, images(true, false, sized(2048)), {"p"}},
        RunCase{{"--bin", "--bin-size=65536", "p"}, images(true, false, sized(0x10000)), {"p"}},
        RunCase{{"--bin", "--bin-size=64k", "p"}, images(true, false, sized(0x10000)), {"p"}},
        RunCase{{"--bin", "--bin-start=0F800H", "--bin-size=2K", "p"}, images(true, false, {0, 0xF800, 2048}), {"p"}},
        RunCase{{"--com", "--bin-fill=0E5H", "p"}, images(false, true, filled(0xE5)), {"p"}},
        RunCase{{"--com", "--bin-fill=0x1a", "p"}, images(false, true, filled(0x1A)), {"p"}},
        // The symbol file: by name unless by-address is asked for, the
        // colon form alone asking for it too.
        RunCase{{"--sym", "p"}, symbols(pellux::SymbolOrder::ByName), {"p"}},
        RunCase{{"--sym=by-name", "p"}, symbols(pellux::SymbolOrder::ByName), {"p"}},
        RunCase{{"--sym=by-address", "p"}, symbols(pellux::SymbolOrder::ByAddress), {"p"}},
        RunCase{{"--sym-colons", "p"}, symbols(pellux::SymbolOrder::ByName, true), {"p"}},
        RunCase{{"--sym-colons", "--sym=by-address", "p"}, symbols(pellux::SymbolOrder::ByAddress, true), {"p"}},
        RunCase{{"--sym=by-address", "--sym", "p"}, symbols(pellux::SymbolOrder::ByAddress), {"p"}}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

// One command line that must not lead to a run. For help and version the problem stays empty and
// is not looked at; for a usage error it is the first error line without its "pellux: " prefix.
struct StopCase {
    Arguments arguments;
    CommandAction action;
    // For a usage error, the problem named on the first line.
    std::string problem;
};

class CommandLineStop : public ::testing::TestWithParam<StopCase> {};

// What is expected beyond the action depends on the action: help and version put their text in
// output and exit with 0, a usage error puts its text in errorLines and exits with 2.
TEST_P(CommandLineStop, TheFirstHelpVersionOrMistakeDecides) {
    const StopCase& c = GetParam();
    const pellux::CommandLine line = pellux::parseCommandLine(c.arguments);
    // A fatal check, because the switch below follows the expected action: with a different one in
    // line, its checks would only add misleading failures.
    ASSERT_EQ(line.action, c.action);
    switch (c.action) {
    case CommandAction::ShowHelp:
        // The text is held against that of a plain --help, so -h and help among other arguments
        // must give the same text. What the text contains is checked by CommandLineHelp below,
        // since the --help row alone compares the text with itself.
        EXPECT_EQ(line.output, pellux::parseCommandLine(Arguments{"--help"}).output);
        EXPECT_EQ(line.exitStatus, 0);
        break;
    case CommandAction::ShowVersion:
        EXPECT_EQ(line.output, std::string("pellux ") + pellux::kVersion + "\n");
        EXPECT_EQ(line.exitStatus, 0);
        break;
    case CommandAction::UsageError:
        // Exactly two lines, the problem and then the usage. For -y they are "pellux: unknown
        // option -y" and the usage line; arguments after the deciding mistake must not add a
        // third.
        EXPECT_EQ(line.errorLines, (Arguments{"pellux: " + c.problem, "Usage:  PELLUX  filename[.ASM]"}));
        EXPECT_EQ(line.exitStatus, 2);
        EXPECT_TRUE(line.output.empty());
        break;
    // No row expects a run; one that did would belong in the table of CommandLineRun, so it fails
    // here instead of passing unchecked.
    case CommandAction::Run: FAIL();
    }
}

// Arguments are judged from left to right: --help before a bare -o is help, -y before --help is an
// error. A missing companion option is judged later, so --bin-start=0F800H followed by --help
// still gives help. The limits are tried just past their edge: 10000H is 65536, one above the last
// address; 65K is 66560, above the largest size; and 2049 bytes from 0F800H (63488) would need
// address 65536, while the 2048 bytes accepted above end exactly at 0FFFFH.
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
        StopCase{{"-y", "prog"}, CommandAction::UsageError, "unknown option -y"},
        StopCase{{"-y", "--help"}, CommandAction::UsageError, "unknown option -y"},
        StopCase{{"prog", "--no-such-option"}, CommandAction::UsageError, "unknown option --no-such-option"},
        StopCase{{"-Wfoo"}, CommandAction::UsageError, "unknown option -Wfoo"},
        StopCase{{"--html=yes"}, CommandAction::UsageError, "unknown option --html=yes"},
        StopCase{{"--version=2"}, CommandAction::UsageError, "unknown option --version=2"},
        StopCase{{"-qW"}, CommandAction::UsageError, "unknown option -qW"},
        StopCase{{"---"}, CommandAction::UsageError, "unknown option ---"},
        // The option is shown safely.
        StopCase{{"-\x1B[2J"}, CommandAction::UsageError, "unknown option -\\x1B[2J"},
        StopCase{{"-I", "lib", "prog"}, CommandAction::UsageError, "option -I needs -x"},
        StopCase{{"-x", "prog", "-I"}, CommandAction::UsageError, "option -I needs a folder"},
        StopCase{{"--hide-unassembled", "p"}, CommandAction::UsageError, "option --hide-unassembled needs -x"},
        StopCase{{"--macro-code-only", "p"}, CommandAction::UsageError, "option --macro-code-only needs -x"},
        StopCase{{"-o"}, CommandAction::UsageError, "option -o needs a folder"},
        StopCase{{"prog", "-o"}, CommandAction::UsageError, "option -o needs a folder"},
        StopCase{{"-o", "", "prog"}, CommandAction::UsageError, "option -o needs a folder"},
        StopCase{{"--output-dir"}, CommandAction::UsageError, "option --output-dir needs a folder"},
        StopCase{{"--output-dir", ""}, CommandAction::UsageError, "option --output-dir needs a folder"},
        StopCase{{"--output-dir=", "prog"}, CommandAction::UsageError, "option --output-dir needs a folder"},
        StopCase{{"-q", "-o"}, CommandAction::UsageError, "option -o needs a folder"},
        StopCase{{"-o", "x", "-y", "--version"}, CommandAction::UsageError, "unknown option -y"},
        StopCase{{"--bin=yes"}, CommandAction::UsageError, "unknown option --bin=yes"},
        StopCase{{"--bin-start", "0F800H"}, CommandAction::UsageError, "unknown option --bin-start"},
        StopCase{{"--bin", "--bin-start="},
                 CommandAction::UsageError,
                 "option --bin-start needs an address, 0 to 65535 or 0FFFFH, not "},
        StopCase{{"--bin", "--bin-start=10000H"},
                 CommandAction::UsageError,
                 "option --bin-start needs an address, 0 to 65535 or 0FFFFH, not 10000H"},
        StopCase{{"--bin", "--bin-start=F8O0H"},
                 CommandAction::UsageError,
                 "option --bin-start needs an address, 0 to 65535 or 0FFFFH, not F8O0H"},
        StopCase{{"--bin", "--bin-start=H"},
                 CommandAction::UsageError,
                 "option --bin-start needs an address, 0 to 65535 or 0FFFFH, not H"},
        StopCase{{"--bin", "--bin-start=0x"},
                 CommandAction::UsageError,
                 "option --bin-start needs an address, 0 to 65535 or 0FFFFH, not 0x"},
        StopCase{{"--bin", "--bin-fill=256"},
                 CommandAction::UsageError,
                 "option --bin-fill needs a byte, 0 to 255 or 0FFH, not 256"},
        StopCase{{"--bin", "--bin-fill=-1"},
                 CommandAction::UsageError,
                 "option --bin-fill needs a byte, 0 to 255 or 0FFH, not -1"},
        StopCase{{"--bin", "--bin-size=0"},
                 CommandAction::UsageError,
                 "option --bin-size needs a size, 1 to 65536, 10000H or 64K, not 0"},
        StopCase{{"--bin", "--bin-size=65K"},
                 CommandAction::UsageError,
                 "option --bin-size needs a size, 1 to 65536, 10000H or 64K, not 65K"},
        StopCase{{"--bin", "--bin-size=10001H"},
                 CommandAction::UsageError,
                 "option --bin-size needs a size, 1 to 65536, 10000H or 64K, not 10001H"},
        StopCase{{"--bin", "--bin-fill=1K"},
                 CommandAction::UsageError,
                 "option --bin-fill needs a byte, 0 to 255 or 0FFH, not 1K"},
        // A layout without its image would be lost.
        StopCase{{"--bin-start=0F800H", "p"}, CommandAction::UsageError, "option --bin-start needs --bin"},
        StopCase{{"--com", "--bin-start=0F800H", "p"}, CommandAction::UsageError, "option --bin-start needs --bin"},
        StopCase{{"--bin-size=2K", "p"}, CommandAction::UsageError, "option --bin-size needs --bin"},
        StopCase{{"--bin-fill=0FFH", "p"}, CommandAction::UsageError, "option --bin-fill needs --bin or --com"},
        StopCase{{"--bin", "--bin-start=0F800H", "--bin-size=2049", "p"},
                 CommandAction::UsageError,
                 "an image of --bin-size=2049 bytes from --bin-start=0F800H runs past 0FFFFH"},
        StopCase{{"--bin-start=0F800H", "--help"}, CommandAction::ShowHelp, ""},
        StopCase{
            {"--sym=by-value"}, CommandAction::UsageError, "option --sym takes by-name or by-address, not by-value"},
        StopCase{{"--sym="}, CommandAction::UsageError, "option --sym takes by-name or by-address, not "},
        StopCase{{"--sym-colons=yes"}, CommandAction::UsageError, "unknown option --sym-colons=yes"}),
    [](const auto& test) { return "case" + std::to_string(test.index); });

TEST(CommandLineHelp, ListsEveryOptionAfterTheUsageLine) {
    const std::string help = pellux::parseCommandLine(Arguments{"-h"}).output;
    // rfind with position 0 can match only at the very start, so this asks that the help begins
    // with the usage line and a blank line after it.
    EXPECT_EQ(help.rfind("Usage:  PELLUX  filename[.ASM]\n\n", 0), 0u) << help;
    // The comma or blank after some names is needed: "-W," cannot be found inside "-Werror", nor
    // "--bin " inside "--bin-start=ADDR", so a dropped entry is noticed even where a longer name
    // begins the same way.
    for (const char* option : {"--gnu-errors",
                               "--html",
                               "-W,",
                               "--warnings",
                               "--fatal-warnings",
                               "-Werror",
                               "-o,",
                               "--output-dir DIR",
                               "-q,",
                               "--quiet",
                               "--watch",
                               "-h,",
                               "--help",
                               "--version",
                               "--bin ",
                               "--bin-start=ADDR",
                               "--bin-size=SIZE",
                               "--bin-fill=BYTE",
                               "--com",
                               "--sym[=by-name|by-address]",
                               "--sym-colons"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// main hands over argv as it is: the program's name is not an argument.
TEST(CommandLineArgv, SkipsTheProgramName) {
    // Laid out as main receives it, with a null pointer at the end. The count passed below is 5,
    // which covers the name and four arguments but not that null.
    const char* const argv[] = {"pellux", "-o", "out", "--", "-prog", nullptr};
    const pellux::CommandLine line = pellux::parseCommandLine(5, argv);
    EXPECT_EQ(line.action, CommandAction::Run);
    EXPECT_TRUE(line.options == into("out"));
    // Were the name not skipped, "pellux" would stand here as the first source. The "--" lets
    // "-prog" through as a source instead of an unknown option.
    EXPECT_EQ(line.sources, Arguments{"-prog"});
}

}  // namespace
