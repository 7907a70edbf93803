#pragma once
#include <string>
#include <vector>

#include "driver/assembly_state.h"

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
void showBanner(AssemblyState& state);
void prepareOutputFiles(AssemblyState& state);
void reportMissingSource(AssemblyState& state);

}  // namespace pellux
