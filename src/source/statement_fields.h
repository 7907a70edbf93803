#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// What splitting a line found: a statement part at all, and one longer than
// 80 columns (cut there; a fault in pass 2).
struct SplitOutcome {
    bool statement = false;
    bool truncated = false;
};

// The splits on the line alone, as a thread that reads ahead runs them:
// they set the fields, scanStart, scanEnd and statementEnd; found only when
// there is a statement part, operandListStart only when there is a
// mnemonic, token only when a token was found. Nothing is reported.
SplitOutcome splitStatementFields(CurrentLine& line);
SplitOutcome splitLabelAndMnemonicFields(CurrentLine& line);
// Reports a statement part cut at 80 columns, in pass 2.
void reportTruncation(AssemblyState& state, SplitOutcome outcome);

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
