#include "driver/pass_driver.h"

#include <cstdint>
#include <cstring>

#include "files/environment_error.h"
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

bool passQuickLine(AssemblyState& state) {
    std::string_view text;
    std::size_t lineEnd = 0;
    if (!state.files.sourceFile->peekWholeLine(text, lineEnd)) return false;
    int instructionLength = 0;  // 0: a line without a statement
    // A line that starts with a semicolon, a blank or a tab has no label;
    // the first token of its statement part, if any, is the mnemonic.
    if (!text.empty() && text[0] != ';') {
        if (text[0] != ' ' && text[0] != '\t') return false;
        constexpr std::size_t kStatementColumns = 80;
        std::size_t column = 0;  // of the line with its tabs expanded
        std::size_t i = 0;
        // Eight blanks at a time first: the common indentation.
        for (std::uint64_t word; i + 8 <= text.size() && column + 8 <= kStatementColumns; i += 8, column += 8) {
            std::memcpy(&word, text.data() + i, 8);
            if (word != 0x2020202020202020ull) break;
        }
        for (; i < text.size() && column < kStatementColumns; ++i) {
            const char c = text[i];
            if (c == '\t') {
                column += 8 - column % 8;
            } else if (c == ' ' || c == ',') {
                ++column;
            } else {
                break;
            }
        }
        char mnemonic[8];
        std::size_t length = 0;
        for (; i < text.size() && column < kStatementColumns; ++i, ++column) {
            const char c = text[i];
            if (c == ' ' || c == ',' || c == '\t' || c == ';') break;
            // A quote or a long token may change the folding or the scan:
            // the whole way then.
            if (c == '\'' || length == sizeof mnemonic - 1) return false;
            mnemonic[length++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        if (length != 0) {
            const int slot = slotOfMnemonic(std::string_view(mnemonic, length));
            if (slot == 0) return false;
            instructionLength = state.opcodes.opcodeLengths[static_cast<std::size_t>(slot)];
            if (instructionLength == 0) return false;  // a directive
        }
    }
    state.files.sourceFile->skipWholeLine(text, lineEnd);
    ++state.run.lineNumber;
    ++state.run.physicalLine;
    state.run.locationCounter += static_cast<float>(instructionLength);
    return true;
}

void readSourceLine(AssemblyState& state) {
    CurrentLine& line = state.line;
    if (!state.files.sourceFile->readLine(line.sourceLine))
        throw EnvironmentError(state.files.sourcePath, "cannot read", "the file holds no line");
    ++state.run.lineNumber;
    ++state.run.physicalLine;
    // The views of the last line's text end with it.
    line.labelField = line.mnemonicField = line.operand1Field = line.operand2Field = {};
    line.token = line.operandText = {};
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
        const bool quick = passQuickLine(state);
        if (!quick) {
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
        }
        if (polling.statusLine) showStatusLine(state);
        const bool endStatement = !quick && state.line.mnemonicField == "END";
        if (!endStatement && !sourceHasMoreText(state)) run.passDone = true;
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
    state.record.hexLength = 0;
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
