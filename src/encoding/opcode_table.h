#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Fills slots 1 to 89 (88 rows and the "***" terminator) in ascending order.
void loadOpcodeTable(AssemblyState& state);
// Finds mnemonicField: seven probes of shrinking step, then an upward scan.
void lookupOpcode(AssemblyState& state);

}  // namespace pellux
