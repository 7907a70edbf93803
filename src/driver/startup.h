#pragma once
#include <string>
#include <vector>

#include "driver/assembly_state.h"
#include "driver/pass_driver.h"
#include "driver/run_options.h"

namespace pellux {

struct RunOutcome {
    // 0 assembled without errors, 1 with errors, 2 nothing assembled (usage,
    // source not found, a failure of the environment), 130 after Esc.
    int exitStatus = 0;
    // The signal that stopped the run, or 0.
    int signal = 0;
    // The files the run read, whose saves a watch follows (Files::inputs).
    std::vector<std::string> inputs;
    // In watch mode: an input was saved during the run, which ended it
    // without a word; its outputs are those of the run before.
    bool superseded = false;
};

inline constexpr const char* kUsageText = "Usage:  PELLUX  filename[.ASM]";

// The whole run: banner, names, the two passes, the summary.
// The sources are the arguments that are not options (see parseCommandLine):
// one is assembled; none or more show the banner and the usage line.
RunOutcome runAssembler(const std::vector<std::string>& sources, const RunOptions& options, Platform& platform);
// The same run on a state made by the caller, with the options, who may
// look at each line of both passes and at the state the run leaves.
RunOutcome runAssembler(const std::vector<std::string>& sources, AssemblyState& state,
                        const LineObserver& observer = {});
void showBanner(AssemblyState& state);
void prepareOutputFiles(AssemblyState& state);
void reportMissingSource(AssemblyState& state);

}  // namespace pellux
