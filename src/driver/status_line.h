#pragma once
#include <cstdint>
#include <string>

#include "driver/assembly_state.h"

namespace pellux {

// The text of the status row: errors, pass and line. The line item ends by
// column 79; when its numbers are long it moves left into the gap before it,
// and " in progress." gives way when the gap is not enough.
std::string statusLineText(std::int64_t errorCount, int pass, std::int64_t lineNumber, std::int64_t pass1LineCount);
// Draws the status row at most every kStatusIntervalMs, with the numbers of
// the line just done; between draws the row waits as pending.
void noteStatusLine(AssemblyState& state);
// Draws a pending status row now: after the last line of a pass, before a
// wait and before the end.
void drawPendingStatusLine(AssemblyState& state);
// Rewrites the status row (screen mode only): errors, pass and line.
void showStatusLine(AssemblyState& state);

}  // namespace pellux
