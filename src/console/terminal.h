#pragma once
// Choosing and making the console for the process's standard streams, and
// the stop signals.
//
// main's use:
//   installSignalHandlers();
//   auto console = makeConsole(detectConsoleSetup());
//   ... the engine polls pendingStopSignal() once per source line ...
//   console.reset();                       // the terminal back to normal
//   if (int s = pendingStopSignal()) reraiseSignal(s);
#include <signal.h>

#include <cstdint>
#include <memory>

#include "console/console.h"

namespace pellux {

class HeldOutput;

struct ConsoleSetup {
    bool screen = false;    // screen mode; batch mode otherwise
    bool keyboard = false;  // keys are read from standard input
    bool colour = true;     // false when NO_COLOR is set and not empty
    int rows = 25;
    int columns = 80;
    // Standard error is the terminal that standard output is.
    bool errorsOnTerminal = false;
};

// The setup for these facts: screen mode when standard output is a terminal
// and TERM is set and not "dumb". Keys are read when standard input is a
// terminal and standard output is one too (output into a file or a pager
// leaves the terminal's settings to whoever has it). A window size of 0
// counts as the PC's 80x25.
ConsoleSetup chooseConsoleSetup(bool stdoutIsTerminal, bool stdinIsTerminal, const char* term, const char* noColor,
                                int windowRows, int windowColumns);
// The setup for the process's standard streams, TERM, NO_COLOR and window.
// A screen console on a terminal that standard error is too must hold back
// the lines of standard error until it has given the terminal back.
ConsoleSetup detectConsoleSetup();

// The console on standard output (and the keyboard on standard input). It
// owns what it uses; destroying it restores the terminal. Until then a
// second stop signal, or exit() without destroying it, restores the
// terminal too.
// The text held for standard error, when given, is flushed before each
// flush of the console (and so before it waits for a key): what was
// reported first comes first where both streams are one.
std::unique_ptr<Console> makeConsole(const ConsoleSetup& setup, HeldOutput* standardError = nullptr);

// Milliseconds of the system's steady clock, at its coarse resolution (a few
// milliseconds), which costs next to nothing to read.
std::int64_t steadyMilliseconds();

// Handlers for SIGINT, SIGTERM and SIGHUP that only note the signal, so
// that system calls they interrupt fail with EINTR. A second one while the
// first is being dealt with restores the terminal and ends the process.
void installSignalHandlers();
// Held text that a stop by Ctrl-Z writes out before the process stops, and
// a second stop signal before the process ends (null: none); it must
// outlive the registration. Other signals that end the process drop it,
// with the outputs of the run.
void writeOnSuspend(HeldOutput* output);
// Blocks every signal that could end or stop the process (a closed pipe,
// Ctrl-Z, ...) for the rest of its life; one that comes is dropped at the
// exit. A write to a closed pipe then fails with EPIPE.
void holdSignalsUntilExit();
// The stop signal that came, or 0.
int pendingStopSignal();
// The signals whose handlers pendingStopSignal reports.
sigset_t stopSignalSet();
// Ends the process by the signal with its default action, so that the
// parent sees it.
[[noreturn]] void reraiseSignal(int signalNumber);

}  // namespace pellux
