#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Cuts the comment, limits the statement part to 80 columns, folds it to
// upper case outside quotes and splits it into label, mnemonic and the two
// operand fields. scanStart, scanEnd, token and found are left as four calls
// of scanToken (three when the line starts with a blank) would leave them.
void splitStatement(AssemblyState& state);
// What pass 1 needs of most lines: splitStatement up to the mnemonic; the
// operand fields stay empty.
void splitLabelAndMnemonic(AssemblyState& state);
// Completes splitLabelAndMnemonic (with a mnemonic found) to splitStatement.
void cutOperandFields(AssemblyState& state);
void foldToUpperCase(AssemblyState& state);
// The next token of the statement part from scanStart: a run of characters
// up to a blank or comma, or a quoted token whose closing quote may lie
// beyond the statement part.
void scanToken(AssemblyState& state);

}  // namespace pellux
