// The end of a run: the console text goes out, then the signals are held,
// then the outputs are put in place; a stop that came before the hold ends
// the run as stopped, with no new outputs.
#include <gtest/gtest.h>

#include <csignal>

#include "lines_to.h"
#include "run_in_memory.h"

namespace {

using pellux::testing::fixedListingTime;
using pellux::testing::StringSink;

// What the hold saw, and whether a stop signal is to be pending: plain
// functions reach them, as the real ones reach a signal handler's flags.
struct EndOfRun {
    const StringSink* console = nullptr;
    const pellux::MemoryFileSystem* files = nullptr;
    bool held = false;
    bool consoleDoneAtHold = false;
    bool hexInPlaceAtHold = false;
    int stopSignal = 0;
};
EndOfRun gEnd;

void recordHold() {
    gEnd.held = true;
    gEnd.consoleDoneAtHold = gEnd.console->text.find("Assembly completed!") != std::string::npos;
    gEnd.hexInPlaceAtHold = gEnd.files->files.count("prog.hex") != 0;
}

int stopSignal() { return gEnd.held ? gEnd.stopSignal : 0; }

class RunEnd : public ::testing::TestWithParam<int> {};

TEST_P(RunEnd, SendsTheConsoleTextThenHoldsTheSignalsThenPutsTheOutputsInPlace) {
    const int signal = GetParam();
    pellux::MemoryFileSystem files;
    files.files["prog.asm"] = "$CREF   NOP\r\n        END\r\n";
    StringSink out;
    pellux::BatchConsole console(out, nullptr);
    gEnd = {&out, &files, false, false, false, signal};
    pellux::testing::LinesTo errorLines{[](const std::string&) {}};
    pellux::Platform platform{console, files, errorLines, fixedListingTime, stopSignal};
    platform.holdSignalsUntilExit = recordHold;
    pellux::RunOptions options;
    options.htmlListing = true;
    const pellux::RunOutcome outcome = pellux::runAssembler({"prog"}, options, platform);
    EXPECT_TRUE(gEnd.held);
    EXPECT_TRUE(gEnd.consoleDoneAtHold) << out.text;
    EXPECT_FALSE(gEnd.hexInPlaceAtHold);
    EXPECT_EQ(outcome.signal, signal);
    EXPECT_EQ(outcome.exitStatus, signal != 0 ? 128 + signal : 0);
    for (const char* name : {"prog.hex", "prog.crf", "prog.html"})
        EXPECT_EQ(files.files.count(name), signal != 0 ? 0u : 1u) << name;
    gEnd = {};
}

// A stop signal pending when the signals are held (it came while the
// console text was written) is taken as a stop.
INSTANTIATE_TEST_SUITE_P(StopPendingAtTheHold, RunEnd, ::testing::Values(0, SIGTERM, SIGINT));

}  // namespace
