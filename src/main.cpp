// pellux: a two-pass cross-assembler for the Intel 8080 and 8085.
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/posix_files.h"
#include "driver/startup.h"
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
    "  --gnu-errors  also write each error to standard error as\n"
    "                SOURCE:LINE: error: MESSAGE\n"
    "  -h, --help    show this text and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 no errors, 1 errors reported, 2 nothing assembled,\n"
    "130 aborted with Esc.\n";

void writeToStandardError(const std::string& line) {
    std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t put = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
    }
}

// The date of reproducible listings: SOURCE_DATE_EPOCH in UTC, when it
// holds an integer. The environment is read once, not for every header.
std::optional<std::tm> reproducibleListingTime() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch) return std::nullopt;
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*epoch == '\0' || !end || *end != '\0') return std::nullopt;
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm moment{};
    if (!gmtime_r(&when, &moment)) return std::nullopt;
    return moment;
}

// The listing date: the reproducible one, or the local time when each
// header is written.
std::function<std::tm()> listingTime() {
    return [fixed = reproducibleListingTime()] {
        if (fixed) return *fixed;
        std::tm moment{};
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &moment);
        return moment;
    };
}

int stopRequested() { return pellux::pendingStopSignal(); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    bool gnuErrors = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            arguments.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            std::fputs(kOptionsHelp, stdout);
            return 0;
        } else if (argument == "--version") {
            std::printf("pellux 2.0\n");
            return 0;
        } else if (argument == "--gnu-errors") {
            gnuErrors = true;
        } else {
            writeToStandardError("pellux: unknown option " + argument);
            writeToStandardError(pellux::kUsageText);
            return 2;
        }
    }

    pellux::installSignalHandlers();
    auto console = pellux::makeConsole(pellux::detectConsoleSetup());
    pellux::PosixFileSystem files(stopRequested);
    pellux::Platform platform{*console, files, writeToStandardError, listingTime(), stopRequested, gnuErrors};
    const pellux::RunOutcome outcome = pellux::runAssembler(arguments, platform);
    console.reset();
    if (outcome.signal != 0) pellux::reraiseSignal(outcome.signal);
    return outcome.exitStatus;
}
