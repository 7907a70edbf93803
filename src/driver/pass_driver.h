#pragma once
#include <functional>

#include "driver/assembly_state.h"

namespace pellux {

// Called after each line of a pass with the state as the line left it
// (tests look inside the passes with it).
using LineObserver = std::function<void(const AssemblyState&)>;

void runPass1(AssemblyState& state, const LineObserver& observer = {});
void runPass2(AssemblyState& state, const LineObserver& observer = {});
// Reads the next line into sourceLine, tabs expanded, and resets the
// per-line fields.
void readSourceLine(AssemblyState& state);
// Pass 1 of the next line, when it stands whole in the read buffer and is
// an instruction without a label or holds no statement: the line is passed
// over, and the line counters and the location counter move as
// readSourceLine, splitLabelAndMnemonic and encodeStatement would move them.
// The fields of the current line, which pass 1 reads no further before the
// next line sets them, are left as they are. False, with nothing read, for
// any other line.
bool passQuickLine(AssemblyState& state);
// True when nothing but NUL bytes (or nothing) comes before the end of the
// source. The scan may be long (a huge file of NUL bytes): like the passes,
// it looks for a stop signal and Esc before every read.
bool sourceHoldsNoLine(AssemblyState& state);
// The listing of the run, on its page and settings.
Listing listingOf(AssemblyState& state);

}  // namespace pellux
