#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Rewrites the status row (screen mode only): errors, pass and line.
void showStatusLine(AssemblyState& state);
// Before every line: ends the run on a pending stop signal, then (with a
// keyboard) on a pending Esc key.
void checkStopSignal(AssemblyState& state);
void checkKeyboardAbort(AssemblyState& state);

}  // namespace pellux
