#pragma once
#include "core/current_line.h"
#include "core/fault_reporter.h"

namespace pellux {

// Cuts the comment, limits the statement part to 80 columns, folds it to
// upper case outside quotes and splits it into label, mnemonic and the two
// operand fields. scanStart, scanEnd and token are left as four calls of
// scanToken (three when the line starts with a blank) would leave them.
void splitStatement(CurrentLine& line, FaultReporter& faults);
// What pass 1 needs of most lines: splitStatement up to the mnemonic; the
// operand fields stay empty.
void splitLabelAndMnemonic(CurrentLine& line, FaultReporter& faults);
// Completes splitLabelAndMnemonic (with a mnemonic found) to splitStatement.
void cutOperandFields(CurrentLine& line);
void foldToUpperCase(CurrentLine& line);
// The next token of the statement part from scanStart: a run of characters
// up to a blank or comma, or a quoted token whose closing quote may lie
// beyond the statement part. False when the statement part holds no more.
bool scanToken(CurrentLine& line);

}  // namespace pellux

namespace pellux {

// A raw line (tabs not expanded) that pass 1 may pass over without the
// split: one without a label whose statement part is empty or starts with a
// plain mnemonic of at most seven characters.
struct QuickStatement {
    bool readable = false;  // false: the line needs the full split
    // The mnemonic folded to upper case; empty for a line without statement.
    char mnemonic[8] = {};
    std::size_t mnemonicLength = 0;
    std::string_view mnemonicText() const { return {mnemonic, mnemonicLength}; }
};
QuickStatement readQuickStatement(std::string_view rawText);

}  // namespace pellux
