#pragma once
// How a run is asked to stop before it is done: a signal, or Esc on the
// keyboard. Each way ends in RunStopped, with the files closed.
#include "driver/assembly_state.h"

namespace pellux {

// Before every line: ends the run on a pending stop signal, then (with a
// keyboard, at most every kKeyIntervalMs) on a pending Esc key. Inline, with
// the rare steps calls, as it runs on every line.
inline void checkAbortRequests(AssemblyState& state, bool keys);
// Before every line in watch mode (platform.watchedFiles set): ends the run
// on a save of an input (SourceSaved). Apart from checkAbortRequests, which
// stays small enough to be taken into the line loops.
void checkSourceSaved(AssemblyState& state);
void checkStopSignal(AssemblyState& state);
// Thrown while a line is being read when Esc was pressed; the pass loop
// answers it with abortFromKeyboard once the read is left.
struct EscPressed {};
// Thrown before a line when an input was saved during the run.
struct SourceSaved {};
// The same checks from inside a read of the source: a stop signal throws
// RunStopped (the files are closed on the way out), Esc throws EscPressed.
void checkAbortRequestsWhileReading(AssemblyState& state, bool keys);
// Tells the user, closes all files, waits for a key; throws RunStopped.
[[noreturn]] void abortFromKeyboard(AssemblyState& state);

// Closes all files and throws RunStopped for the signal.
[[noreturn]] void stopForSignal(AssemblyState& state, int signal);
// Ends the run on Esc, when the keyboard is due for a look.
void checkKeys(AssemblyState& state);

inline void checkAbortRequests(AssemblyState& state, bool keys) {
    if (const int signal = state.platform.pendingStopSignal()) stopForSignal(state, signal);
    if (keys) checkKeys(state);
}

}  // namespace pellux
