#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Rewrites the status row (screen mode only): errors, pass and line.
void showStatusLine(AssemblyState& state);
// Before every line: ends the run on a pending stop signal, then (with a
// keyboard) on a pending Esc key. Both close all files, the source too.
void checkStopSignal(AssemblyState& state);
bool escapePressed(AssemblyState& state);
[[noreturn]] void abortFromKeyboard(AssemblyState& state);

}  // namespace pellux
