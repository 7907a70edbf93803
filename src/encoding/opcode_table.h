#pragma once
#include <string_view>

#include "driver/assembly_state.h"

namespace pellux {

// Fills slots 1 to 89 (88 rows and the "***" terminator) in ascending order.
void loadOpcodeTable(AssemblyState& state);
// Finds mnemonicField: found and opcodeIndex as searchOpcodeByProbes leaves
// them, through a hash for the table's own mnemonics.
void lookupOpcode(AssemblyState& state);
// Seven probes of shrinking step, then an upward scan. On a miss opcodeIndex
// is the slot the scan stopped at, which "$" reads.
void searchOpcodeByProbes(AssemblyState& state);
// The slot of one of the table's own mnemonics (where lookupOpcode finds
// it), or 0 for any other text.
int slotOfMnemonic(std::string_view mnemonic);

}  // namespace pellux
