#include "driver/pass_driver.h"

#include <cstdint>
#include <exception>

#include "driver/environment_error.h"
#include "driver/prepared_lines.h"
#include "driver/status_line.h"
#include "encoding/instruction_encoder.h"
#include "encoding/opcode_table.h"
#include "output/diagnostics.h"
#include "output/listing.h"
#include "output/object_file.h"
#include "source/statement_fields.h"
#include "symbols/symbol_table.h"

namespace pellux {

namespace {

constexpr int kErrorLimit = 10;

[[noreturn]] void throwNoLine(AssemblyState& state) {
    throw EnvironmentError(state.files.sourcePath, "cannot read", "the file holds no line");
}

// Counts the line just read and resets the fields of the last one.
void startLine(AssemblyState& state) {
    CurrentLine& line = state.line;
    ++state.run.lineNumber;
    ++state.run.physicalLine;
    line.lineHasError = false;
    line.objectCount = 0;
    line.objectBytes.clear();
    line.listingMode = ListingMode::SourceOnly;
    line.labelStored = false;
}

// Makes a prepared line the current line.
void takeLine(AssemblyState& state, PreparedLines& lines, const PreparedLine& prepared) {
    if (prepared.kind == PreparedLine::Kind::NoLine) throwNoLine(state);
    if (prepared.kind == PreparedLine::Kind::Failed) std::rethrow_exception(prepared.failure);
    lines.takeFields(prepared, state.line);
    startLine(state);
}

bool readAhead(AssemblyState& state) {
    return state.platform.readAhead && !state.files.sourceFile->readsMayWait();
}

// What the console answers here cannot change during a run, so a pass asks
// once: batch mode has no status line, and without a keyboard no key.
struct ConsolePolling {
    explicit ConsolePolling(Console& console) : statusLine(console.screenMode()), keys(console.hasKeyboard()) {}
    const bool statusLine;
    const bool keys;
};

// The source is closed with the others on the way out: reading ahead stops first.
void checkAbortRequests(AssemblyState& state, const ConsolePolling& polling, PreparedLines& lines) {
    if (state.platform.pendingStopSignal()) {
        lines.stopReading();
        checkStopSignal(state);
    }
    if (polling.keys && escapePressed(state)) {
        lines.stopReading();
        abortFromKeyboard(state);
    }
}

}  // namespace

void readSourceLine(AssemblyState& state) {
    CurrentLine& line = state.line;
    if (!state.files.sourceFile->readLine(line.sourceLine)) throwNoLine(state);
    startLine(state);
}

void runPass1(AssemblyState& state) {
    PassControl& run = state.run;
    run.pass = 1;
    run.locationCounter = 0.0f;
    run.lineNumber = 0;
    run.physicalLine = 0;
    run.passDone = false;
    const ConsolePolling polling(state.console());
    // Pass 1 cuts the operand fields of directives only (see encodeStatement).
    PreparedLines lines(*state.files.sourceFile, state.opcodes, 1, readAhead(state));
    while (!run.passDone) {
        checkAbortRequests(state, polling, lines);
        const PreparedLine& next = lines.next();
        const bool quick = next.kind == PreparedLine::Kind::Quick;
        if (quick) {
            ++run.lineNumber;
            ++run.physicalLine;
            run.locationCounter += static_cast<float>(next.quickLength);
        } else {
            takeLine(state, lines, next);
            if (!state.line.labelField.empty()) {
                if (state.line.labelField == "$CREF" && run.lineNumber == 1 && !state.files.crefEnabled) {
                    state.files.crefFile = std::make_unique<TextFile>(
                        state.platform.files.createForWriting(state.files.crefPath), state.files.crefPath);
                    state.files.crefEnabled = true;
                }
                defineLabel(state);
            }
            if (!state.line.mnemonicField.empty()) encodeStatement(state);
        }
        if (polling.statusLine) showStatusLine(state);
        const bool endStatement = !quick && state.line.mnemonicField == "END";
        if (!endStatement && !lines.moreText(next)) run.passDone = true;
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
    PreparedLines lines(*state.files.sourceFile, state.opcodes, 2, readAhead(state));
    while (!run.passDone) {
        checkAbortRequests(state, polling, lines);
        const PreparedLine& next = lines.next();
        takeLine(state, lines, next);
        reportTruncation(state, next.split);
        if (!state.line.labelField.empty()) checkLabelPhase(state);
        if (!state.line.mnemonicField.empty()) encodeStatement(state);
        listStatement(state);
        if (polling.statusLine) showStatusLine(state);
        if (state.line.mnemonicField != "END" && !lines.moreText(next)) {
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
