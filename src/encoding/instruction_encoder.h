#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Encodes the mnemonic field of the current line: directives go to their
// handlers; an instruction advances the location counter and, in pass 2,
// yields exactly as many bytes as its length, faulty or not. In pass 1 the
// line may be split up to the mnemonic only: a directive reads the rest.
void encodeStatement(AssemblyState& state);
// Pair code of operand1Field: B 0, D 1, H 2, SP 3, PSW 4, anything else 5.
int decodeRegisterPair(const AssemblyState& state);
void appendObjectByte(AssemblyState& state, std::uint8_t byte);
// Appends value1 as the low 16 bits, low byte first.
void emitWordOperand(AssemblyState& state);

}  // namespace pellux
