#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Definition record "L" + label + "," + line number, written in pass 1.
void writeLabelRecord(AssemblyState& state);
// Occurrence record "O" + name + "," + line number, written in pass 2.
void writeOccurrenceRecord(AssemblyState& state, std::string_view name);

}  // namespace pellux
