#include "driver/watch.h"

#include "console/display_name.h"
#include "files/environment_error.h"
#include "files/file_names.h"

namespace pellux {

namespace {

std::string counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The line that closes a run; warnings counted only when asked for.
std::string runLine(const AssemblyState& state, const RunOutcome& outcome, std::int64_t milliseconds) {
    const Files& files = state.files;
    std::string line = displayName(files.sourcePath.empty() ? files.sourceName : files.sourcePath) + ": ";
    if (outcome.exitStatus >= 2) return line + "not assembled, " + std::to_string(milliseconds) + " ms";
    line += counted(static_cast<std::uint64_t>(state.run.errorCount), "error", "errors") + ", ";
    if (state.warnings) line += counted(state.warnings->lines.count(), "warning", "warnings") + ", ";
    return line + counted(static_cast<std::uint64_t>(state.run.totalBytes), "byte", "bytes") + ", " +
           std::to_string(milliseconds) + " ms";
}

void showLine(Console& console, const std::string& line) {
    console.writeUtf8(line);
    console.writeLineEnd();
    console.flush();
}

}  // namespace

RunOutcome runWatching(const std::vector<std::string>& sources, const RunOptions& options, Platform& platform,
                       std::int64_t (*clockMs)()) {
    if (sources.size() != 1 || sources[0].find_first_not_of(' ') == std::string::npos)
        return runAssembler(sources, options, platform);
    RunOptions each = options;
    each.quiet = true;
    each.watch = true;
    FileWatch& watch = *platform.watchedFiles;
    // Nothing may hold the signals past a run: the watch goes on after it.
    platform.holdSignalsUntilExit = nullptr;
    try {
        // Watched before the first run opens the source, so that no save is
        // missed; each run then says what it read.
        std::vector<std::string> inputs;
        for (const SourceCandidate& candidate : sourceCandidates(sources[0].substr(sources[0].find_first_not_of(' '))))
            inputs.push_back(candidate.path);
        watch.watch(inputs);
        for (;;) {
            watch.forget();
            RunOutcome outcome;
            std::string line;
            {
                // The run's files are all closed before the wait.
                const std::int64_t start = clockMs();
                AssemblyState state(platform, each);
                outcome = runAssembler(sources, state);
                line = runLine(state, outcome, clockMs() - start);
            }
            if (outcome.signal != 0) return outcome;
            // Again each time: a symbolic link may lead elsewhere now.
            inputs = outcome.inputs;
            watch.watch(inputs);
            if (outcome.superseded) continue;
            showLine(platform.console, line);
            if (!watch.waitForSave()) {
                const int signal = platform.pendingStopSignal();
                return RunOutcome{signal != 0 ? 128 + signal : 0, signal, inputs, false};
            }
        }
    } catch (const EnvironmentError& failure) {
        platform.standardError.writeLine("pellux: " + displayName(failure.what()));
        return RunOutcome{2, 0, {}, false};
    }
}

}  // namespace pellux
