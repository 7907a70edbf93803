#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// The totals on the listing and the console, the symbol table dump, the
// closing of all files and "Assembly completed!".
void writeSummary(AssemblyState& state);
// Closes every open file; each keeps what has been written to it.
void closeAllFiles(AssemblyState& state);

}  // namespace pellux
