#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// The one way to report a fault in the source: marks the line and, in pass
// 2, counts the error and writes it to the listing and the console.
void reportError(AssemblyState& state);

}  // namespace pellux
