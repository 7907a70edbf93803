#pragma once
#include <string>
#include <vector>

#include "driver/assembly_state.h"
#include "driver/pass_driver.h"

namespace pellux {

struct RunOutcome {
    // 0 assembled without errors, 1 with errors, 2 nothing assembled (usage,
    // source not found, a failure of the environment), 130 after Esc.
    int exitStatus = 0;
    // The signal that stopped the run, or 0.
    int signal = 0;
};

inline constexpr const char* kUsageText = "Usage:  PELLUX  filename[.ASM]";

// The whole run: banner, names, the two passes, the summary.
RunOutcome runAssembler(const std::vector<std::string>& arguments, Platform& platform);
// The same run on a state made by the caller, who may look at each line of
// both passes and at the state the run leaves.
RunOutcome runAssembler(const std::vector<std::string>& arguments, AssemblyState& state,
                        const LineObserver& observer = {});
void showBanner(AssemblyState& state);
void prepareOutputFiles(AssemblyState& state);
void reportMissingSource(AssemblyState& state);

}  // namespace pellux
