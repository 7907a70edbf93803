#pragma once
// Watch mode: the source assembled, then again after each save of it, until
// a stop signal. Each run is a quiet batch run (its errors and the lines
// they concern, as -q shows them) followed by one line:
//   prog.asm: 0 errors, 86 bytes, 3 ms
// or "prog.asm: not assembled, 1 ms" when the run could not assemble (the
// reason is on standard error). A save during a run ends it at the next
// line and starts it again, with no line for it. A run that does not
// complete leaves the outputs of the one before, the listing included.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/startup.h"

namespace pellux {

// platform.watchedFiles is the watch; clockMs times each run. Ends as the
// stop signal asked (RunOutcome::signal), or with status 2 when the files
// cannot be watched. Without one source argument it is a plain run.
RunOutcome runWatching(const std::vector<std::string>& sources, const RunOptions& options, Platform& platform,
                       std::int64_t (*clockMs)());

}  // namespace pellux
