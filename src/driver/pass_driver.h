#pragma once
#include "driver/assembly_state.h"

namespace pellux {

void runPass1(AssemblyState& state);
void runPass2(AssemblyState& state);
// Reads the next line into sourceLine, tabs expanded, and resets the
// per-line fields.
void readSourceLine(AssemblyState& state);

}  // namespace pellux
