#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Intel HEX records: data records of up to 16 bytes in statement order, and
// an end record that carries the start address.
void emitObjectBytes(AssemblyState& state);
void startHexRecord(AssemblyState& state);
void finishHexRecord(AssemblyState& state);
void writeEndRecord(AssemblyState& state);

}  // namespace pellux
