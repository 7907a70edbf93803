#pragma once
// The outputs that options ask for beside the usual ones: the raw image
// (NAME.BIN), the CP/M program (NAME.COM) and the symbol file (NAME.SYM).
#include <string>

#include "driver/assembly_state.h"

namespace pellux {

// Their names on the file system, beside the HEX file's (see outputName).
void nameExtraOutputs(AssemblyState& state, const std::string& stem, const std::string& sourcePath);
// At the start of pass 2, as the HEX file is made: their files under
// temporary names, and the image that the lines of the pass fill.
void startExtraOutputs(AssemblyState& state);
// After pass 2: each written, or an image that cannot be made withheld
// with the lines that keep it from being made on standard error, as
// "SOURCE:LINE: error: FILE: MESSAGE". True when one was withheld so.
bool finishExtraOutputs(AssemblyState& state);

}  // namespace pellux
