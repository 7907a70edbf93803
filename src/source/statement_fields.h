#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Cuts the comment, limits the statement part to 80 columns, folds it to
// upper case outside quotes and splits it into label, mnemonic and the two
// operand fields.
void splitStatement(AssemblyState& state);
void foldToUpperCase(AssemblyState& state);
// The next token of the statement part from scanStart: a run of characters
// up to a blank or comma, or a quoted token whose closing quote may lie
// beyond the statement part.
void scanToken(AssemblyState& state);

}  // namespace pellux
