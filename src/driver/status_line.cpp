#include "driver/status_line.h"

#include "files/environment_error.h"
#include "output/run_summary.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

constexpr int kAbortStatus = 130;

void padTo(std::string& row, std::size_t column) {
    if (row.size() < column - 1) row.append(column - 1 - row.size(), ' ');
}

}  // namespace

void showStatusLine(AssemblyState& state) {
    Console& console = state.console();
    if (!console.screenMode()) return;
    const PassControl& run = state.run;
    const Settings& settings = state.settings;

    std::string row = "Errors:" + numberItem(run.errorCount);
    padTo(row, 16);
    row += "<<Esc aborts>>     Pass ";
    row += run.pass == 1 ? "ONE" : "TWO";
    row += " in progress.";
    if (run.pass == 1) {
        padTo(row, 69);
        row += "Line:" + numberItem(run.lineNumber);
    } else {
        padTo(row, 61);
        row += "Line:" + numberItem(run.lineNumber) + "of" + numberItem(run.pass1LineCount);
    }
    state.statusRow.show(console, std::move(row),
                         {settings.statusForeground, settings.statusBackground, settings.normalForeground,
                          settings.normalBackground});
}

void checkStopSignal(AssemblyState& state) {
    if (int signal = state.platform.pendingStopSignal()) {
        closeAllFiles(state.files);
        throw RunStopped{128 + signal, signal};
    }
}

void checkKeyboardAbort(AssemblyState& state) {
    Console& console = state.console();
    if (console.pollKey() != kEscKey) return;
    const Settings& settings = state.settings;

    console.beep();
    console.writeText("Assembly aborted from keyboard!!.");
    console.writeLineEnd();
    if (console.screenMode()) {
        console.moveCursor(console.statusRow(), 1);
        console.beep();
        console.setColours(settings.statusForeground, settings.statusBackground);
        console.writeText(std::string(kStatusWidth, ' '));
        state.statusRow.forget();
    }
    closeAllFiles(state.files);
    if (console.screenMode()) {
        console.moveCursor(console.statusRow(), 1);
        console.writeText("Press any key to exit!");
        console.flush();
        console.waitKey();
        console.setColours(settings.normalForeground, settings.normalBackground);
    }
    console.flush();
    // A signal that ended the wait for the key ends the run as that signal.
    if (int signal = state.platform.pendingStopSignal()) throw RunStopped{128 + signal, signal};
    throw RunStopped{kAbortStatus, 0};
}

}  // namespace pellux
