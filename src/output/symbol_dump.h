#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Sorts the symbol table by name (a Shell sort with gaps n/2, n/4, ...) and
// writes it to the listing column by column, five entries to a row.
void dumpSymbolTable(AssemblyState& state);

}  // namespace pellux
