#pragma once
// Where a pass stands: the pass, the location counter, the line counts and
// the totals of the run.
#include <cstdint>
#include <string_view>

#include "core/location_counter.h"

namespace pellux {

struct PassControl {
    int pass = 0;
    bool passDone = false;
    LocationCounter locationCounter;
    // 64 bits: a source of more than 2^31 lines still counts them right.
    std::int64_t lineNumber = 0;
    std::int64_t pass1LineCount = 0;
    std::int32_t errorCount = 0;
    std::uint16_t startAddress = 0;
    std::int32_t totalBytes = 0;
    // Lines read in this pass, EJECT and TITLE included: the physical line
    // that pass-1 label faults are matched to in pass 2.
    std::uint64_t physicalLine = 0;
    // The extended passes, which also read INCLUDEd files: the file the
    // line came from, as opened, and the line's number in it. The classic
    // passes read one file: empty, and physicalLine counts.
    std::string_view sourceFile;
    std::uint64_t sourceLine = 0;
};

}  // namespace pellux
