#include "driver/pass_driver.h"

#include "driver/environment_error.h"
#include "driver/status_line.h"
#include "encoding/instruction_encoder.h"
#include "output/diagnostics.h"
#include "output/listing.h"
#include "output/object_file.h"
#include "source/statement_fields.h"
#include "symbols/symbol_table.h"

namespace pellux {

namespace {

constexpr int kErrorLimit = 10;

bool sourceHasMoreText(AssemblyState& state) { return !state.files.sourceFile->atEnd(); }

// What the console answers here cannot change during a run, so a pass asks
// once: batch mode has no status line, and without a keyboard no key.
struct ConsolePolling {
    explicit ConsolePolling(Console& console) : statusLine(console.screenMode()), keys(console.hasKeyboard()) {}
    const bool statusLine;
    const bool keys;
};

void checkAbortRequests(AssemblyState& state, const ConsolePolling& polling) {
    checkStopSignal(state);
    if (polling.keys) checkKeyboardAbort(state);
}

}  // namespace

void readSourceLine(AssemblyState& state) {
    CurrentLine& line = state.line;
    if (!state.files.sourceFile->readLine(line.sourceLine))
        throw EnvironmentError(state.files.sourcePath, "cannot read", "the file holds no line");
    ++state.run.lineNumber;
    ++state.run.physicalLine;
    line.lineHasError = false;
    line.objectCount = 0;
    line.objectBytes.clear();
    line.listingMode = ListingMode::SourceOnly;
    line.labelStored = false;
}

void runPass1(AssemblyState& state) {
    PassControl& run = state.run;
    run.pass = 1;
    run.locationCounter = 0.0f;
    run.lineNumber = 0;
    run.physicalLine = 0;
    run.passDone = false;
    const ConsolePolling polling(state.console());
    while (!run.passDone) {
        checkAbortRequests(state, polling);
        readSourceLine(state);
        // Pass 1 cuts the operand fields of directives only (see encodeStatement).
        splitLabelAndMnemonic(state);
        if (!state.line.labelField.empty()) {
            if (state.line.labelField == "$CREF" && run.lineNumber == 1 && !state.files.crefEnabled) {
                state.files.crefFile = std::make_unique<TextFile>(
                    state.platform.files.createForWriting(state.files.crefPath), state.files.crefPath);
                state.files.crefEnabled = true;
            }
            defineLabel(state);
        }
        if (!state.line.mnemonicField.empty()) encodeStatement(state);
        if (polling.statusLine) showStatusLine(state);
        if (state.line.mnemonicField != "END" && !sourceHasMoreText(state)) run.passDone = true;
    }
    // The source stays open: pass 2 reads the same file again from its start.
}

void runPass2(AssemblyState& state) {
    PassControl& run = state.run;
    state.files.sourceFile->rewind();
    state.files.hexFile = std::make_unique<TextFile>(state.platform.files.createForWriting(state.files.hexPath),
                                                     state.files.hexPath);
    run.passDone = false;
    run.pass = 2;
    countListingLine(state);
    run.locationCounter = 0.0f;
    state.record.hexRecord.clear();
    run.totalBytes = 0;
    run.pass1LineCount = run.lineNumber;
    run.lineNumber = 0;
    run.physicalLine = 0;
    run.startAddress = 0;
    const ConsolePolling polling(state.console());
    while (!run.passDone) {
        checkAbortRequests(state, polling);
        readSourceLine(state);
        splitStatement(state);
        if (!state.line.labelField.empty()) checkLabelPhase(state);
        if (!state.line.mnemonicField.empty()) encodeStatement(state);
        listStatement(state);
        if (polling.statusLine) showStatusLine(state);
        if (state.line.mnemonicField != "END" && !sourceHasMoreText(state)) {
            state.line.errorMessage = "END statement not found at end of source file";
            reportError(state);
            run.passDone = true;
        }
        if (run.errorCount > kErrorLimit) {
            run.passDone = true;
            state.line.errorMessage = "More than 10 errors encountered, assembly aborted";
            reportError(state);
        }
    }
    writeEndRecord(state);
}

}  // namespace pellux
