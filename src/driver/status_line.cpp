/*
 * Builds the text of the status row and limits how often it is redrawn. noteStatusLine either
 * draws at once or saves the current numbers in state.pace as pending. drawPendingStatusLine later
 * shows those saved numbers, while showStatusLine draws straight from state.run and drops what was
 * pending.
 */
#include "driver/status_line.h"

#include <algorithm>

#include "output/run_summary.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

// Columns count from 1: the next character appended lands on the given column. A row already that
// long is left as it is.
void padTo(std::string& row, std::size_t column) {
    if (row.size() < column - 1) row.append(column - 1 - row.size(), ' ');
}

}  // namespace

std::string statusLineText(std::int64_t errorCount, int pass, std::int64_t lineNumber, std::int64_t pass1LineCount) {
    std::string row = "Errors:" + numberItem(errorCount);
    padTo(row, 16);
    row += "<<Esc aborts>>     Pass ";
    row += pass == 1 ? "ONE" : "TWO";
    std::string line = "Line:" + numberItem(lineNumber);
    if (pass != 1) line += "of" + numberItem(pass1LineCount);
    // The line item ends by column 79 (its last blank included): with big
    // numbers it moves left into the gap, keeping one blank before it, and
    // when that is not enough " in progress." makes room. The numbers always
    // appear whole.
    const std::size_t usual = pass == 1 ? 69 : 61;
    const std::size_t latest = kStatusWidth + 1 - line.size();
    const std::string progress = " in progress.";
    // The 2 keeps a blank between the phrase and the line item. With an errors item of at most 15
    // characters the row is 42 long here, so the phrase needs a line item starting at column 57 or
    // later (42 + 13 + 2).
    if (std::min(usual, latest) >= row.size() + progress.size() + 2) row += progress;
    padTo(row, std::max(std::min(usual, latest), row.size() + 2));
    return row + line;
}

namespace {

void drawStatusLine(AssemblyState& state, std::int64_t errorCount, int pass, std::int64_t lineNumber,
                    std::int64_t pass1LineCount) {
    const Settings& settings = state.settings;
    state.statusRow.show(
        state.console(), statusLineText(errorCount, pass, lineNumber, pass1LineCount),
        {settings.statusForeground, settings.statusBackground, settings.normalForeground, settings.normalBackground});
}

}  // namespace

void showStatusLine(AssemblyState& state) {
    if (!state.console().screenMode()) return;
    const PassControl& run = state.run;
    // The row drawn next is newer than the saved one, which would otherwise overwrite it later.
    state.pace.pending = false;
    drawStatusLine(state, run.errorCount, run.pass, run.lineNumber, run.pass1LineCount);
}

void noteStatusLine(AssemblyState& state) {
    ConsolePace& pace = state.pace;
    if (state.platform.clockMs != nullptr) {
        const std::int64_t now = state.platform.clockMs();
        if (now - pace.lastDrawMs < kStatusIntervalMs) {
            const PassControl& run = state.run;
            // The numbers are copied because state.run moves on before the pending row is drawn.
            pace.pending = true;
            pace.errorCount = run.errorCount;
            pace.pass = run.pass;
            pace.lineNumber = run.lineNumber;
            pace.pass1LineCount = run.pass1LineCount;
            return;
        }
        pace.lastDrawMs = now;
    }
    showStatusLine(state);
}

void drawPendingStatusLine(AssemblyState& state) {
    ConsolePace& pace = state.pace;
    if (!pace.pending || !state.console().screenMode()) return;
    pace.pending = false;
    // Counts as a draw, so the next noteStatusLine waits a full interval again.
    if (state.platform.clockMs != nullptr) pace.lastDrawMs = state.platform.clockMs();
    drawStatusLine(state, pace.errorCount, pace.pass, pace.lineNumber, pace.pass1LineCount);
}

}  // namespace pellux
