#pragma once
// What the command line asks of a run, read once from the arguments; the
// world the run works in is the Platform.
#include <optional>
#include <string>
#include <vector>

#include "extended/macros.h"
#include "output/memory_image.h"
#include "output/symbol_file.h"

namespace pellux {

struct RunOptions {
    // Extra: each error also goes to standard error as "SOURCE:LINE: error: MESSAGE".
    bool gnuErrors = false;
    // No banner, name lines or totals on the console.
    bool quiet = false;
    // The folder the outputs go into; empty: beside the source.
    std::string outputDirectory;
    // Extra: warnings to standard error as "SOURCE:LINE: warning: MESSAGE";
    // fatalWarnings makes a run that gave one end with status 1.
    bool warnings = false;
    bool fatalWarnings = false;
    // Extra: an HTML page of the listing, NAME.html, beside the other outputs.
    bool htmlListing = false;
    // Watch mode (see driver/watch.h): each run's outputs, the listing too,
    // go in place only when it completes, and one that does not leaves the
    // earlier ones.
    bool watch = false;
    // Extra: a raw image, NAME.BIN, laid out as binLayout says, and a CP/M
    // program, NAME.COM; the gaps of both hold binLayout.fill.
    bool binImage = false;
    bool comProgram = false;
    BinaryLayout binLayout;
    // Extra: the symbol file, NAME.SYM, in that form.
    std::optional<SymbolFileForm> symbolFile;
    // The extended language (expressions with precedence, INCLUDE, IF):
    // the run takes the extended passes. includeFolders: -I, in order.
    bool extended = false;
    std::vector<std::string> includeFolders;
    // With extended: the lines a false IF keeps from being assembled are
    // left out of the listing and the page (their numbers are kept).
    bool hideUnassembled = false;
    // With extended: of the lines a macro, REPT, IRP or IRPC expands, only
    // those that give bytes (or an error) are listed.
    bool macroCodeOnly = false;
    // With extended: how many lines a pass may expand in all (no option sets
    // it; the fuzzer lowers it so that a runaway expansion ends soon).
    std::uint64_t expansionLimit = extended::kMaxExpandedLines;

    bool operator==(const RunOptions&) const = default;
};

enum class CommandAction { Run, ShowHelp, ShowVersion, UsageError };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    RunOptions options;
    // The arguments that are not options; a run assembles one.
    std::vector<std::string> sources;
    // ShowHelp, ShowVersion: the text for standard output.
    std::string output;
    // UsageError: the lines for standard error, without their line ends.
    std::vector<std::string> errorLines;
    // The status to exit with for every action but Run.
    int exitStatus = 0;
};

// The arguments after the program's name, read left to right: the first
// --help, --version or usage error decides, whatever follows it; after
// "--" every argument is a source.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
CommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace pellux
