#include "driver/status_line.h"

#include "files/environment_error.h"
#include "output/run_summary.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

// The status row never reaches column 80, so it never wraps or scrolls.
constexpr std::size_t kStatusWidth = 79;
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
    padTo(row, kStatusWidth + 1);
    row.resize(kStatusWidth);

    // The row is rewritten in full, but only the cells that changed since it
    // was last sent go to the terminal, in one write.
    std::string& shown = state.statusRow.text;
    std::size_t first = 0;
    std::size_t last = kStatusWidth;
    if (shown.size() == kStatusWidth) {
        while (first < kStatusWidth && row[first] == shown[first]) ++first;
        if (first == kStatusWidth) {
            console.flush();  // what else was written goes out as before
            return;
        }
        while (row[last - 1] == shown[last - 1]) --last;
    }
    const int savedRow = console.cursorRow();
    const int savedColumn = console.cursorColumn();
    console.moveCursor(console.statusRow(), static_cast<int>(first) + 1);
    console.setColours(settings.statusForeground, settings.statusBackground);
    console.writeText(std::string_view(row).substr(first, last - first));
    console.setColours(settings.normalForeground, settings.normalBackground);
    console.moveCursor(savedRow, savedColumn);
    console.flush();
    shown.swap(row);
}

void checkStopSignal(AssemblyState& state) {
    if (int signal = state.platform.pendingStopSignal()) {
        closeAllFiles(state);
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
        state.statusRow.text.clear();
    }
    closeAllFiles(state);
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
