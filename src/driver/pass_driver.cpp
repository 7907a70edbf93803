#include "driver/pass_driver.h"

#include <cstdint>
#include <optional>

#include "console/display_name.h"
#include "driver/extra_outputs.h"
#include "driver/status_line.h"
#include "driver/stop_requests.h"
#include "encoding/instruction_encoder.h"
#include "encoding/opcode_table.h"
#include "encoding/statement_warnings.h"
#include "files/environment_error.h"
#include "output/cross_reference.h"
#include "driver/run_diagnostics.h"
#include "output/diagnostics.h"
#include "output/listing.h"
#include "output/object_file.h"
#include "source/statement_fields.h"
#include "symbols/symbol_table.h"

namespace pellux {

namespace {

constexpr int kErrorLimit = 10;

bool sourceHasMoreText(AssemblyState& state) { return !state.files.sourceFile->atEnd(); }

// The two passes must read the same text: a source written to between or
// during them would give a listing and code that disagree.
void checkSourceUnchanged(AssemblyState& state) {
    if (state.files.sourceFile->changedSinceOpened())
        throw EnvironmentError(state.files.sourcePath, "cannot assemble", "it changed during the assembly");
}

// What the console answers here cannot change during a run, so a pass asks
// once: batch mode has no status line, and without a keyboard no key.
struct ConsolePolling {
    explicit ConsolePolling(Console& console) : statusLine(console.screenMode()), keys(console.hasKeyboard()) {}
    const bool statusLine;
    const bool keys;
};

// For the length of a pass, every read of the source looks for a stop
// signal and Esc as well, so that a read that takes long (a slow pipe, long
// runs of NUL bytes) does not hide them; and a read or write about to wait
// draws the status row first.
class ReadChecks {
public:
    ReadChecks(AssemblyState& state, const ConsolePolling& polling)
        : source_(state.files.sourceFile), files_(state.platform.files) {
        source_->setBeforeRead([&state, keys = polling.keys] { checkAbortRequestsWhileReading(state, keys); });
        // A file that makes the pass wait (a pipe) gets the status row up to
        // date first, and the keys are looked at after the wait.
        files_.setWaitHook([&state] {
            drawPendingStatusLine(state);
            state.pace.lastKeysMs = ConsolePace::kNever;
        });
    }
    // The source may be closed by now (a stop closes all files).
    ~ReadChecks() {
        if (source_) source_->setBeforeRead({});
        files_.setWaitHook({});
    }
    ReadChecks(const ReadChecks&) = delete;
    ReadChecks& operator=(const ReadChecks&) = delete;

private:
    std::unique_ptr<SourceFile>& source_;
    FileSystem& files_;
};

void startPass(PassControl& run, int pass) {
    run.pass = pass;
    run.passDone = false;
    run.locationCounter.set(0.0f);
    run.lineNumber = 0;
    run.physicalLine = 0;
}

StatementContext statementContext(AssemblyState& state, FaultReporter& faults, CrossReferenceRecorder* uses) {
    return {state.line, state.run, state.symbols, state.settings.subtitle, faults, uses};
}

// Where the definitions and uses of labels go: the cross-reference file
// once "$CREF" opened it, the HTML page when one is made, or both; or
// the platform's own recorder alone.
[[gnu::noinline]] CrossReferenceRecorder* labelRecorder(AssemblyState& state) {
    if (state.platform.labels) return state.platform.labels;
    Files& files = state.files;
    if (!files.htmlListing) return files.crossReference.get();
    if (!files.crossReference) return files.htmlListing.get();
    if (!files.bothRecorders)
        files.bothRecorders = std::make_unique<CrossReferencePair>(*files.crossReference, *files.htmlListing);
    return files.bothRecorders.get();
}

// The HTML page made like the HEX file, its lines held until the end.
[[gnu::noinline]] void startHtmlPage(AssemblyState& state) {
    Files& files = state.files;
    files.htmlFile = std::make_unique<TextFile>(state.platform.files.createReplacing(files.htmlPath), files.htmlPath);
    files.htmlListing->startListing(state.platform.files, files.htmlPath);
}

// "$CREF" as the label of line 1 opens the cross-reference file.
void enableCrossReference(AssemblyState& state) {
    Files& files = state.files;
    files.crefFile = std::make_unique<TextFile>(state.platform.files.createReplacing(files.crefPath), files.crefPath);
    files.crossReference = std::make_unique<CrossReferenceFile>(*files.crefFile, state.run.lineNumber);
    files.crefEnabled = true;
    state.pace.lastKeysMs = ConsolePace::kNever;  // the open may have waited (a FIFO)
}

// One line of pass 1 the whole way: split up to the mnemonic, the label
// stored, the statement counted.
void assembleLineOfPass1(AssemblyState& state, StatementContext& context) {
    CurrentLine& line = state.line;
    readSourceLine(state);
    // Pass 1 cuts the operand fields of directives only (see encodeStatement).
    splitLabelAndMnemonic(line, context.faults);
    if (!line.labelField.empty()) {
        if (line.labelField == "$CREF" && state.run.lineNumber == 1 && !state.files.crefEnabled)
            enableCrossReference(state);
        defineLabel(state.symbols, line, {state.run.locationCounter, state.run.physicalLine}, labelRecorder(state));
    }
    if (!line.mnemonicField.empty()) encodeStatement(context);
    if (state.warnings) notePass1Line(state.warnings->statements, line, state.run);
}

// With the warnings on, after a line of pass 2 was listed and went to the
// HEX file: its label, its statement and its bytes.
[[gnu::cold]] void warnAboutLineOfPass2(AssemblyState& state, StatementContext& context, float counterBefore,
                                        const FinishedLine& finished) {
    RunWarnings& warnings = *state.warnings;
    const CurrentLine& line = state.line;
    if (finished.unlisted) warnings.unnumbered.push_back(finished.physicalLine);
    warnings.lines.startLine(state.run.physicalLine, state.run.lineNumber);
    if (!line.labelField.empty()) warnAboutLabel(line, state.run.lineNumber, warnings.lines);
    warnAboutStatement(warnings.statements, context, counterBefore);
    warnAboutLineBytes(warnings, finished, state.record);
}

// Some per-line steps are flattened: all they call is inlined into them,
// down to what is marked noinline (a read or write of a whole buffer, a page
// header). The extended passes call the same readers and writers, and LTO's
// inliner, within its limits for the whole program, would leave them calls.

// The listing line and the HEX bytes of a line of pass 2.
[[gnu::flatten]] void writeLineOfPass2(AssemblyState& state, Listing& listing, const FinishedLine& finished) {
    listing.listStatement(finished);
    emitObjectBytes({*state.files.hexFile, state.record}, finished);
}

// One line of pass 2: assembled, then listed, then its bytes to the HEX file.
void assembleLineOfPass2(AssemblyState& state, StatementContext& context, Listing& listing) {
    CurrentLine& line = state.line;
    PassControl& run = state.run;
    readSourceLine(state);
    const float counterBefore = run.locationCounter;
    splitStatement(line, context.faults);
    if (!line.labelField.empty())
        checkLabelPhase(state.symbols, line, {run.locationCounter, run.physicalLine}, context.faults);
    if (!line.mnemonicField.empty()) encodeStatement(context);

    if (line.lineHasError && !state.options.quiet) {
        state.console().writeText(line.sourceLine);
        state.console().writeLineEnd();
    }
    run.totalBytes = static_cast<std::int32_t>(static_cast<std::uint32_t>(run.totalBytes) +
                                               static_cast<std::uint32_t>(line.objectCount));
    const FinishedLine finished = finishedLine(line, run.locationCounter, run.lineNumber, run.physicalLine);
    writeLineOfPass2(state, listing, finished);
    if (state.files.htmlListing) state.files.htmlListing->listStatement(finished);
    if (state.files.image) state.files.image->takeLine(finished);
    if (state.platform.finishedLines) state.platform.finishedLines->takeLine(finished);
    if (state.warnings) warnAboutLineOfPass2(state, context, counterBefore, finished);
}

// With the warnings on, after the END of pass 2: the lines behind it, read
// by readSourceLine (a reader of its own would change how the passes' one
// is inlined); the counts stay as END left them.
[[gnu::cold]] void readPastEnd(AssemblyState& state) {
    const PassControl atEnd = state.run;
    for (std::uint64_t further = 1; sourceHasMoreText(state); ++further) {
        checkStopSignal(state);
        readSourceLine(state);
        if (warnAboutStatementAfterEnd(*state.warnings, state.line.sourceLine, further)) break;
    }
    state.run = atEnd;
}

}  // namespace

bool sourceHoldsNoLine(AssemblyState& state) {
    const ConsolePolling polling(state.console());
    const ReadChecks checks(state, polling);
    try {
        return !sourceHasMoreText(state);
    } catch (const EscPressed&) {
        abortFromKeyboard(state);
    }
}

Listing listingOf(AssemblyState& state) {
    return Listing(*state.files.listingFile, state.page, state.settings, state.files.sourceName, state.platform.now);
}

[[gnu::flatten]] bool passQuickLine(AssemblyState& state) {
    std::string_view text;
    std::size_t lineEnd = 0;
    if (!state.files.sourceFile->peekWholeLine(text, lineEnd)) return false;
    const QuickStatement statement = readQuickStatement(text);
    if (!statement.readable) return false;
    int instructionLength = 0;  // 0: a line without a statement
    if (statement.mnemonicLength != 0) {
        const Opcode* opcode = findOpcode(statement.mnemonicText());
        if (opcode == nullptr) return false;
        instructionLength = opcode->length;
        if (instructionLength == 0) return false;  // a directive
    }
    state.files.sourceFile->skipWholeLine(text, lineEnd);
    ++state.run.lineNumber;
    ++state.run.physicalLine;
    state.run.locationCounter.advance(instructionLength);
    return true;
}

[[gnu::flatten]] void readSourceLine(AssemblyState& state) {
    CurrentLine& line = state.line;
    if (!state.files.sourceFile->readLine(line.sourceLine))
        throw EnvironmentError(state.files.sourcePath, "cannot read", "the file holds no line");
    ++state.run.lineNumber;
    ++state.run.physicalLine;
    // The views of the last line's text end with it.
    line.startNewLine();
}

void runPass1(AssemblyState& state, const LineObserver& observer) {
    PassControl& run = state.run;
    startPass(run, 1);
    LineMarker marks(state.line);
    StatementContext context = statementContext(state, marks, nullptr);
    const ConsolePolling polling(state.console());
    const bool watching = state.platform.watchedFiles != nullptr;
    const ReadChecks checks(state, polling);
    while (!run.passDone) {
        try {
            checkAbortRequests(state, polling.keys);
            if (watching) checkSourceSaved(state);
            const bool quick = passQuickLine(state);
            if (!quick) assembleLineOfPass1(state, context);
            if (observer) observer(state);
            if (polling.statusLine) noteStatusLine(state);
            const bool endStatement = !quick && state.line.mnemonicField == "END";
            if (!endStatement && !sourceHasMoreText(state)) run.passDone = true;
        } catch (const EscPressed&) {
            abortFromKeyboard(state);
        }
    }
    drawPendingStatusLine(state);
    // The source stays open: pass 2 reads the same file again from its start.
}

void runPass2(AssemblyState& state, const LineObserver& observer) {
    PassControl& run = state.run;
    Files& files = state.files;
    checkSourceUnchanged(state);
    files.sourceFile->rewind();
    files.hexFile = std::make_unique<TextFile>(state.platform.files.createReplacing(files.hexPath), files.hexPath);
    if (files.htmlListing) startHtmlPage(state);
    startExtraOutputs(state);
    Listing listing = listingOf(state);
    listing.countListingLine();
    run.pass1LineCount = run.lineNumber;
    startPass(run, 2);
    state.record.hexLength = 0;
    run.totalBytes = 0;
    run.startAddress = 0;

    PassDiagnostics diagnostics(state, listing);
    ListingFaults faults(state.line, run, state.console(), diagnostics.errors(), diagnostics.columns(),
                         diagnostics.file());
    if (state.warnings) {
        state.warnings->lines.attach(diagnostics.warnings(), diagnostics.columns(), diagnostics.file());
        state.warnings->statements.reporter = &state.warnings->lines;
        state.warnings->statements.valueBefore = state.line.operand.operandValue;
    }
    StatementContext context = statementContext(state, faults, labelRecorder(state));
    if (state.warnings) context.recorded = &state.warnings->statements.recorded;
    const ConsolePolling polling(state.console());
    const bool watching = state.platform.watchedFiles != nullptr;
    const ReadChecks checks(state, polling);
    while (!run.passDone) {
        try {
            checkAbortRequests(state, polling.keys);
            if (watching) checkSourceSaved(state);
            assembleLineOfPass2(state, context, listing);
            if (observer) observer(state);
            if (polling.statusLine) noteStatusLine(state);
            if (state.line.mnemonicField != "END" && !sourceHasMoreText(state)) {
                faults.reportError("END statement not found at end of source file");
                run.passDone = true;
            }
        } catch (const EscPressed&) {
            abortFromKeyboard(state);
        }
        if (run.errorCount > kErrorLimit) {
            run.passDone = true;
            faults.reportError("More than " + std::to_string(kErrorLimit) + " errors encountered, assembly aborted");
        }
    }
    drawPendingStatusLine(state);
    if (state.warnings && state.line.mnemonicField == "END") readPastEnd(state);
    checkSourceUnchanged(state);
    writeEndRecord({*files.hexFile, state.record}, run.startAddress);
}

}  // namespace pellux
