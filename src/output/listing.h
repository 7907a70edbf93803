#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Lists the current line of pass 2 (address or value, bytes, line number,
// source text, continuation lines) and hands its bytes to the HEX records.
void listStatement(AssemblyState& state);
// Accounts for one listing line; starts a new page when the page is full.
void countListingLine(AssemblyState& state);
void writePageHeader(AssemblyState& state);

}  // namespace pellux
