#include "driver/stop_requests.h"

#include <string>

#include "console/status_row.h"
#include "driver/file_lifecycle.h"
#include "files/environment_error.h"

namespace pellux {

namespace {

constexpr int kAbortStatus = 130;  // as a shell reports Ctrl-C

// The keyboard is due for a look (and the time of the look is noted).
bool keysDue(AssemblyState& state) {
    if (state.platform.clockMs == nullptr) return true;
    const std::int64_t now = state.platform.clockMs();
    if (now - state.pace.lastKeysMs < kKeyIntervalMs) return false;
    state.pace.lastKeysMs = now;
    return true;
}

}  // namespace

void checkKeys(AssemblyState& state) {
    if (keysDue(state) && state.console().pollKey() == kEscKey) abortFromKeyboard(state);
}

void stopForSignal(AssemblyState& state, int signal) {
    closeAllFiles(state.files);
    throw stopBySignal(signal);
}

void checkSourceSaved(AssemblyState& state) {
    if (state.platform.watchedFiles->saved()) throw SourceSaved{};
}

void checkAbortRequestsWhileReading(AssemblyState& state, bool keys) {
    if (int signal = state.platform.pendingStopSignal()) throw stopBySignal(signal);
    // A read may wait (a slow pipe): the keys are looked at before each one.
    if (keys && state.console().pollKey() == kEscKey) throw EscPressed{};
}

void checkStopSignal(AssemblyState& state) {
    if (int signal = state.platform.pendingStopSignal()) stopForSignal(state, signal);
}

void abortFromKeyboard(AssemblyState& state) {
    Console& console = state.console();
    const Settings& settings = state.settings;

    console.beep();
    console.writeText("Assembly aborted from keyboard!!.");
    console.writeLineEnd();
    if (console.screenMode()) {
        console.refresh();
        console.moveCursor(console.statusRow(), 1);
        console.beep();
        console.setColours(settings.statusForeground, settings.statusBackground);
        console.writeText(std::string(kStatusWidth, ' '));
        state.statusRow.forget();
        state.pace.pending = false;
    }
    closeAllFiles(state.files);
    if (console.screenMode()) {
        console.refresh();
        console.moveCursor(console.statusRow(), 1);
        console.writeText("Press any key to exit!");
        console.flush();
        console.waitKey();
        console.setColours(settings.normalForeground, settings.normalBackground);
    }
    console.flush();
    // A signal that ended the wait for the key ends the run as that signal.
    if (int signal = state.platform.pendingStopSignal()) throw stopBySignal(signal);
    throw RunStopped{kAbortStatus, 0};
}

}  // namespace pellux
