// pellux: a two-pass cross-assembler for the Intel 8080 and 8085.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/posix_files.h"
#include "files/removal_on_death.h"
#include "driver/listing_date.h"
#include "driver/startup.h"
#include "console/descriptor_sink.h"
#include "console/display_name.h"
#include "console/held_output.h"
#include "console/terminal.h"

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
    "  -h, --help            show this text and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Exit status: 0 no errors, 1 errors reported (or warnings, with\n"
    "--fatal-warnings), 2 nothing assembled, 130 aborted with Esc.\n";

// Text that the program prints and exits after (--help, --version): a full
// or closed standard output does not change the exit status.
void writeToStandardOutput(const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t put = ::write(STDOUT_FILENO, text, left);
        if (put <= 0) return;
        text += put;
        left -= static_cast<std::size_t>(put);
    }
}

std::tm listingTimeAt(std::int64_t seconds) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm moment{};
    gmtime_r(&when, &moment);
    return moment;
}

// The listing date: SOURCE_DATE_EPOCH in UTC when it is set, or the local
// time when each header is written.
std::function<std::tm()> listingTime(std::optional<std::int64_t> fixedSeconds) {
    return [fixed = fixedSeconds ? std::optional<std::tm>(listingTimeAt(*fixedSeconds)) : std::nullopt] {
        if (fixed) return *fixed;
        std::tm moment{};
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &moment);
        return moment;
    };
}

int stopRequested() { return pellux::pendingStopSignal(); }

int usageError(pellux::HeldOutput& standardError, const std::string& problem) {
    standardError.writeLine("pellux: " + problem);
    standardError.writeLine(pellux::kUsageText);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened, so that none takes a standard stream's number.
    pellux::reopenClosedStandardStreams();
    // Standard error in large chunks; flushed on every way out (its
    // destructor, or before the process ends itself by a signal).
    pellux::DescriptorSink errorStream(STDERR_FILENO);
    pellux::HeldOutput standardError(errorStream, STDERR_FILENO);
    const auto writeToStandardError = [&standardError](const std::string& line) { standardError.writeLine(line); };

    std::vector<std::string> arguments;
    bool gnuErrors = false;
    bool quiet = false;
    std::string outputDirectory;
    bool warnings = false;
    bool fatalWarnings = false;
    bool htmlListing = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            arguments.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            writeToStandardOutput(kOptionsHelp);
            return 0;
        } else if (argument == "--version") {
            writeToStandardOutput("pellux 2.0\n");
            return 0;
        } else if (argument == "--gnu-errors") {
            gnuErrors = true;
        } else if (argument == "--html") {
            htmlListing = true;
        } else if (argument == "-q" || argument == "--quiet") {
            quiet = true;
        } else if (argument == "-o" || argument == "--output-dir") {
            if (i + 1 == argc || argv[i + 1][0] == '\0') return usageError(standardError, "option " + argument + " needs a folder");
            outputDirectory = argv[++i];
        } else if (argument.rfind("--output-dir=", 0) == 0 || (argument.rfind("-o", 0) == 0 && argument.size() > 2)) {
            outputDirectory = argument.substr(argument[1] == 'o' ? 2 : std::strlen("--output-dir="));
            if (outputDirectory.empty()) return usageError(standardError, "option --output-dir needs a folder");
        } else if (argument == "-W" || argument == "--warnings") {
            warnings = true;
        } else if (argument == "--fatal-warnings" || argument == "-Werror") {
            fatalWarnings = true;
        } else {
            return usageError(standardError, "unknown option " + pellux::displayName(argument));
        }
    }

    std::optional<std::int64_t> fixedDate;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        fixedDate = pellux::parseSourceDateEpoch(epoch);
        if (!fixedDate) {
            writeToStandardError(std::string("pellux: SOURCE_DATE_EPOCH: invalid value: ") + pellux::displayName(epoch));
            return 2;
        }
    }

    pellux::installSignalHandlers();
    pellux::installRemovalOnFatalSignals();
    pellux::writeOnSuspend(&standardError);
    struct Unregister {
        ~Unregister() { pellux::writeOnSuspend(nullptr); }
    } unregister;
    try {
        auto console = pellux::makeConsole(pellux::detectConsoleSetup(), &standardError);
        pellux::PosixFileSystem files(stopRequested, [&standardError] { standardError.flush(); });
        pellux::Platform platform{*console,  files,     writeToStandardError, listingTime(fixedDate),
                                  stopRequested, gnuErrors, quiet,                outputDirectory.c_str()};
        platform.warnings = warnings;
        platform.fatalWarnings = fatalWarnings;
        platform.htmlListing = htmlListing;
        platform.clockMs = pellux::steadyMilliseconds;
        platform.holdSignalsUntilExit = pellux::holdSignalsUntilExit;
        pellux::RunOutcome outcome = pellux::runAssembler(arguments, platform);
        console->flush();
        // The console text could not all be written: the files are complete,
        // but the run did not do all it was asked to.
        if (const int failure = console->writeFailure()) {
            writeToStandardError(std::string("pellux: standard output: cannot write: ") + std::strerror(failure));
            if (outcome.exitStatus < 2) outcome.exitStatus = 2;
        }
        console.reset();
        if (outcome.signal != 0) {
            standardError.flush();
            pellux::reraiseSignal(outcome.signal);
        }
        return outcome.exitStatus;
    } catch (const std::bad_alloc&) {
        // The console, if it was made, has given the terminal back.
        writeToStandardError("pellux: out of memory");
        return 2;
    }
}
