#include "driver/run_options.h"

#include <string_view>
#include <utility>

#include "console/display_name.h"
#include "core/version.h"
#include "driver/startup.h"

namespace pellux {

namespace {

constexpr const char* kOptionsHelp =
    "Usage:  PELLUX  filename[.ASM]\n"
    "\n"
    "Assembles an 8080/8085 source into a listing (.LST), Intel HEX records\n"
    "(.HEX) and, when line 1 carries the label $CREF, a cross-reference file\n"
    "(.CRF), beside the source.\n"
    "\n"
    "Options:\n"
    "  --gnu-errors          also write each error to standard error as\n"
    "                        SOURCE:LINE: error: MESSAGE (the file opened and\n"
    "                        the line in it)\n"
    "  --html                also write the listing as an HTML page (.html)\n"
    "                        with links, the symbol table and a memory map\n"
    "  -W, --warnings        also write a warning, SOURCE:LINE: warning: MESSAGE,\n"
    "                        for each line taken silently in a way most likely\n"
    "                        not meant (WARNINGS in the manual); the outputs\n"
    "                        do not change\n"
    "  --fatal-warnings, -Werror\n"
    "                        the same, and end with status 1 after a warning\n"
    "  -o, --output-dir DIR  write the files into DIR (which must exist)\n"
    "  -q, --quiet           no banner, file names or totals on the console\n"
    "  --watch               assemble, then again after each save of the\n"
    "                        source, one line a run, until Ctrl-C; the outputs\n"
    "                        of the last complete run stay\n"
    "  -h, --help            show this text and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Exit status: 0 no errors, 1 errors reported (or warnings, with\n"
    "--fatal-warnings), 2 nothing assembled, 130 aborted with Esc; --watch\n"
    "ends by the signal that stopped it (130 after Ctrl-C).\n";

constexpr std::string_view kOutputDirEquals = "--output-dir=";

CommandLine finished(CommandLine line, CommandAction action, std::string output) {
    line.action = action;
    line.output = std::move(output);
    return line;
}

CommandLine usageError(CommandLine line, const std::string& problem) {
    line.action = CommandAction::UsageError;
    line.errorLines = {"pellux: " + problem, kUsageText};
    line.exitStatus = 2;
    return line;
}

// Sets the flag that a plain switch stands for; false if it is none.
bool takeSwitch(const std::string& argument, RunOptions& options) {
    bool* flag = nullptr;
    if (argument == "--gnu-errors")
        flag = &options.gnuErrors;
    else if (argument == "--html")
        flag = &options.htmlListing;
    else if (argument == "-q" || argument == "--quiet")
        flag = &options.quiet;
    else if (argument == "-W" || argument == "--warnings")
        flag = &options.warnings;
    else if (argument == "--fatal-warnings" || argument == "-Werror")
        flag = &options.fatalWarnings;
    else if (argument == "--watch")
        flag = &options.watch;
    if (flag == nullptr) return false;
    *flag = true;
    return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    RunOptions& options = line.options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            line.sources.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            return finished(std::move(line), CommandAction::ShowHelp, kOptionsHelp);
        } else if (argument == "--version") {
            return finished(std::move(line), CommandAction::ShowVersion, std::string("pellux ") + kVersion + "\n");
        } else if (argument == "-o" || argument == "--output-dir") {
            // The next argument is the folder, even one that starts with '-'.
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return usageError(std::move(line), "option " + argument + " needs a folder");
            options.outputDirectory = arguments[++i];
        } else if (argument.starts_with(kOutputDirEquals) || (argument.starts_with("-o") && argument.size() > 2)) {
            options.outputDirectory = argument.substr(argument[1] == 'o' ? 2 : kOutputDirEquals.size());
            if (options.outputDirectory.empty())
                return usageError(std::move(line), "option --output-dir needs a folder");
        } else if (!takeSwitch(argument, options)) {
            return usageError(std::move(line), "unknown option " + displayName(argument));
        }
    }
    return line;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parseCommandLine(arguments);
}

}  // namespace pellux
