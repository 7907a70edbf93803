// pellux: a two-pass cross-assembler for the Intel 8080 and 8085.
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>

#include "files/environment_error.h"
#include "files/inotify_watch.h"
#include "files/posix_files.h"
#include "files/removal_on_death.h"
#include "files/spool.h"
#include "driver/listing_date.h"
#include "driver/run_options.h"
#include "driver/startup.h"
#include "driver/watch.h"
#include "console/descriptor_sink.h"
#include "console/display_name.h"
#include "console/held_output.h"
#include "console/terminal.h"

namespace {

// Text that the program prints and exits after (--help, --version): 0 once
// it is all written, or the reason it could not be.
int writeToStandardOutput(const std::string& text) {
    const char* next = text.data();
    for (std::size_t left = text.size(); left > 0;) {
        const ssize_t put = ::write(STDOUT_FILENO, next, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        next += put;
        left -= static_cast<std::size_t>(put);
    }
    return 0;
}

int stopRequested() { return pellux::pendingStopSignal(); }

// Fine enough for the time of a run in watch mode.
std::int64_t preciseMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Watch mode: plain text, whatever standard output is; the terminal stays as it is.
pellux::ConsoleSetup consoleSetupFor(const pellux::RunOptions& options) {
    pellux::ConsoleSetup setup = pellux::detectConsoleSetup();
    // A quiet run and a watch write plain text, even on a terminal.
    if (options.watch || options.quiet) setup.screen = setup.keyboard = false;
    return setup;
}

// Standard error held back while the screen console is drawn on its
// terminal, and written once the console has given the terminal back.
class HeldBackErrors {
public:
    HeldBackErrors(pellux::HeldOutput& standardError, pellux::FileSystem& files, bool holdBack)
        : standardError_(standardError), spool_(files, scratchName(), kInMemory) {
        if (holdBack) standardError_.holdBack(spool_);
    }
    ~HeldBackErrors() { release(); }
    HeldBackErrors(const HeldBackErrors&) = delete;
    HeldBackErrors& operator=(const HeldBackErrors&) = delete;
    void release() { standardError_.release(); }

private:
    static constexpr std::size_t kInMemory = 16 * 1024 * 1024;
    static std::string scratchName() {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/pellux-errors";
    }
    pellux::HeldOutput& standardError_;
    pellux::SpoolSink spool_;
};

// The run on this system: its files, its terminal or a batch console, its
// signals. The status to exit with, or the process ends by the signal that
// stopped the run.
int runHere(const pellux::CommandLine& command, pellux::HeldOutput& standardError) {
    const auto writeToStandardError = [&standardError](const std::string& line) { standardError.writeLine(line); };
    std::optional<std::int64_t> fixedDate;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        fixedDate = pellux::parseSourceDateEpoch(epoch);
        if (!fixedDate) {
            writeToStandardError(std::string("pellux: SOURCE_DATE_EPOCH: invalid value: ") +
                                 pellux::displayName(epoch));
            return 2;
        }
    }

    pellux::installSignalHandlers();
    pellux::installRemovalOnFatalSignals();
    pellux::writeOnSuspend(&standardError);
    struct Unregister {
        ~Unregister() { pellux::writeOnSuspend(nullptr); }
    } unregister;
    pellux::PosixFileSystem files(stopRequested, [&standardError] { standardError.flush(); });
    const pellux::ConsoleSetup setup = consoleSetupFor(command.options);
    // Destroyed after the console, which gives the terminal back first.
    HeldBackErrors heldBack(standardError, files, setup.screen && setup.errorsOnTerminal);
    auto console = pellux::makeConsole(setup, &standardError);
    pellux::Platform platform{*console, files, standardError, pellux::listingClock(fixedDate), stopRequested};
    platform.clockMs = pellux::steadyMilliseconds;
    platform.holdSignalsUntilExit = pellux::holdSignalsUntilExit;
    pellux::RunOutcome outcome;
    if (command.options.watch) {
        try {
            pellux::InotifyWatch watch(stopRequested, pellux::stopSignalSet());
            platform.watchedFiles = &watch;
            outcome = pellux::runWatching(command.sources, command.options, platform, preciseMilliseconds);
        } catch (const pellux::EnvironmentError& failure) {
            writeToStandardError("pellux: " + pellux::displayName(failure.what()));
            outcome.exitStatus = 2;
        }
    } else {
        outcome = pellux::runAssembler(command.sources, command.options, platform);
    }
    console->flush();
    // The console text could not all be written: the files are complete,
    // but the run did not do all it was asked to.
    if (const int failure = console->writeFailure()) {
        writeToStandardError(std::string("pellux: standard output: cannot write: ") + std::strerror(failure));
        if (outcome.exitStatus < 2) outcome.exitStatus = 2;
    }
    console.reset();
    heldBack.release();
    if (outcome.signal != 0) {
        standardError.flush();
        pellux::reraiseSignal(outcome.signal);
    }
    return outcome.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened, so that none takes a standard stream's number.
    pellux::reopenClosedStandardStreams();
    // Standard error in large chunks; flushed on every way out (its
    // destructor, or before the process ends itself by a signal).
    pellux::DescriptorSink errorStream(STDERR_FILENO);
    pellux::HeldOutput standardError(errorStream, STDERR_FILENO);
    try {
        const pellux::CommandLine command = pellux::parseCommandLine(argc, argv);
        switch (command.action) {
        case pellux::CommandAction::ShowHelp:
        case pellux::CommandAction::ShowVersion:
            // As the GNU tools do: a text that did not reach its reader is a failure.
            if (const int failure = writeToStandardOutput(command.output)) {
                standardError.writeLine(std::string("pellux: write error: ") + std::strerror(failure));
                return 2;
            }
            return command.exitStatus;
        case pellux::CommandAction::UsageError:
            for (const std::string& line : command.errorLines) standardError.writeLine(line);
            return command.exitStatus;
        case pellux::CommandAction::Run: break;
        }
        return runHere(command, standardError);
    } catch (const std::bad_alloc&) {
        // The console, if it was made, has given the terminal back.
        standardError.writeLine("pellux: out of memory");
        return 2;
    }
}
