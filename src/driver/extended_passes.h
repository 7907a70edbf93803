#pragma once
// The passes of the extended language (-x), in place of the classic two:
// as many as it takes until no label or EQU value moves, then one more
// that writes the listing, the HEX file and the other outputs from the
// same FinishedLine records and reports the same Diagnostic values.
#include "driver/assembly_state.h"
#include "driver/pass_driver.h"

namespace pellux {

// The passes that settle the values before the one that writes.
inline constexpr int kMaxSettlingPasses = 10;

void runExtendedPasses(AssemblyState& state, const LineObserver& observer = {});

}  // namespace pellux
