#include "driver/extended_passes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/extended_sources.h"
#include "driver/extra_outputs.h"
#include "driver/run_diagnostics.h"
#include "driver/status_line.h"
#include "driver/stop_requests.h"
#include "extended/line_split.h"
#include "extended/statement_assembly.h"
#include "files/environment_error.h"
#include "output/cross_reference.h"
#include "output/listing.h"
#include "output/object_file.h"

namespace pellux {

namespace {

using extended::AssembledStatement;
using extended::ExtendedWarning;
using extended::Listed;

ListingMode modeOf(Listed listed) {
    switch (listed) {
    case Listed::Value: return ListingMode::ValueLine;
    case Listed::AddressAndBytes: return ListingMode::AddressAndBytes;
    case Listed::AddressOnly: return ListingMode::AddressOnly;
    case Listed::SourceOnly: break;
    }
    return ListingMode::SourceOnly;
}

WarningCause causeOf(ExtendedWarning warning) {
    switch (warning) {
    case ExtendedWarning::RegisterAsNumber: return WarningCause::RegisterAsNumber;
    case ExtendedWarning::IfBitAndValueDisagree: return WarningCause::IfBitDisagrees;
    case ExtendedWarning::IgnoredControl: return WarningCause::IgnoredControl;
    case ExtendedWarning::LabelOnOrigin: break;
    }
    return WarningCause::LabelBeforeOrigin;
}

// The first `count` statements of one source line, taken together as the
// listing shows them.
AssembledStatement joined(std::vector<AssembledStatement>& parts, std::size_t count) {
    AssembledStatement line = parts.front();
    for (std::size_t i = 1; i < count; ++i) {
        AssembledStatement& part = parts[i];
        if (part.skipped) continue;
        if (line.listed != Listed::AddressAndBytes && part.listed != Listed::SourceOnly) {
            line.listed = part.listed;
            line.address = part.address;
            line.value = part.value;
            line.reserved = part.reserved;
        }
        line.bytes.insert(line.bytes.end(), part.bytes.begin(), part.bytes.end());
        line.advance += part.advance;
        if (part.origin) line.origin = part.origin;
        line.notes.insert(line.notes.end(), part.notes.begin(), part.notes.end());
        line.uses.insert(line.uses.end(), part.uses.begin(), part.uses.end());
        line.ends = line.ends || part.ends;
        if (part.startAddress) line.startAddress = part.startAddress;
        if (part.include) line.include = part.include;
        if (part.subtitle) line.subtitle = part.subtitle;
        line.ejects = line.ejects || part.ejects;
        line.skipped = line.skipped && part.skipped;
        if (line.label.empty()) line.label = part.label;
    }
    return line;
}

// Where a field of the line being read lies in the file it comes from.
class SourceColumns final : public FieldColumns {
public:
    void set(const std::string& text, const LineSource& source) {
        text_ = &text;
        source_ = &source;
    }
    std::optional<ColumnRange> columnsOf(std::string_view field) const override {
        const std::less_equal<const char*> notAfter;
        if (field.empty() || !notAfter(text_->data(), field.data()) ||
            !notAfter(field.data() + field.size(), text_->data() + text_->size()))
            return std::nullopt;
        const auto first = static_cast<std::size_t>(field.data() - text_->data());
        return source_->rawColumns(first, first + field.size());
    }

private:
    const std::string* text_ = nullptr;
    const LineSource* source_ = nullptr;
};

// What the writing pass needs beyond the settling ones.
struct Writer {
    explicit Writer(AssemblyState& state)
        : listing(listingOf(state)), diagnostics(state, listing), recorder(state.platform.labels) {}
    Listing listing;
    PassDiagnostics diagnostics;
    SourceColumns columns;
    // The cross-reference file's, or the platform's (an editor's), which
    // then takes every record; the HTML page keeps its label records by the
    // rows of the classic table, so it takes none here.
    CrossReferenceRecorder* recorder = nullptr;
};

class ExtendedRun {
public:
    explicit ExtendedRun(AssemblyState& state)
        : state_(state), sources_(state.platform.files, state.options.includeFolders) {}

    // One pass; writer when it is the one that writes. True when the
    // layout moved.
    bool pass(int number, Writer* writer, const LineObserver& observer);
    extended::SymbolTable& symbols() { return symbols_; }

private:
    void report(Writer& writer, const LineSource& source, std::int64_t listingLine, const std::string& text,
                const AssembledStatement& line);
    void error(Writer& writer, const LineSource& source, std::int64_t listingLine, const std::string& message);
    void write(Writer& writer, const LineSource& source, const std::string& text, const AssembledStatement& line,
               bool included);
    void openCrossReference(Writer& writer);
    // -W: the first statement behind END, on the END line.
    void warnAfterEnd(LineSource& source, std::string& text);

    AssemblyState& state_;
    extended::SymbolTable symbols_;
    extended::StatementAssembler assembler_{symbols_};
    LineSources sources_;
};

void ExtendedRun::error(Writer& writer, const LineSource& source, std::int64_t listingLine,
                        const std::string& message) {
    Diagnostic diagnostic;
    diagnostic.file = source.shownName();
    diagnostic.physicalLine = source.physicalLine();
    diagnostic.listingLine = listingLine;
    diagnostic.message = message;
    ++state_.run.errorCount;
    writer.diagnostics.errors().report(diagnostic);
}

void ExtendedRun::report(Writer& writer, const LineSource& source, std::int64_t listingLine, const std::string& text,
                         const AssembledStatement& line) {
    bool anyError = false;
    for (const extended::StatementNote& note : line.notes) {
        if (note.warning) continue;
        Diagnostic diagnostic;
        diagnostic.file = source.shownName();
        diagnostic.physicalLine = source.physicalLine();
        diagnostic.listingLine = listingLine;
        if (note.columns.size() > 0) diagnostic.columns = source.rawColumns(note.columns.begin, note.columns.end);
        diagnostic.message = note.message;
        ++state_.run.errorCount;
        writer.diagnostics.errors().report(diagnostic);
        anyError = true;
    }
    if (anyError && !state_.options.quiet) {
        state_.console().writeText(text);
        state_.console().writeLineEnd();
    }
}

void ExtendedRun::openCrossReference(Writer& writer) {
    Files& files = state_.files;
    if (files.crefEnabled) return;
    files.crefFile = std::make_unique<TextFile>(state_.platform.files.createReplacing(files.crefPath), files.crefPath);
    files.crossReference = std::make_unique<CrossReferenceFile>(*files.crefFile, state_.run.lineNumber);
    files.crefEnabled = true;
    if (!state_.platform.labels) writer.recorder = files.crossReference.get();
}

void ExtendedRun::write(Writer& writer, const LineSource& source, const std::string& text,
                        const AssembledStatement& line, bool included) {
    PassControl& run = state_.run;
    const auto count = static_cast<std::int32_t>(line.advance);
    const float address = static_cast<float>(line.origin ? *line.origin : line.address);
    const FinishedLine finished{.lineNumber = run.lineNumber,
                                .physicalLine = source.physicalLine(),
                                .address = address,
                                .nextAddress = line.origin ? address : address + static_cast<float>(count),
                                .count = count,
                                .mode = line.skipped ? ListingMode::SourceOnly : modeOf(line.listed),
                                .value = static_cast<float>(line.value),
                                .reserved = static_cast<float>(line.reserved),
                                .bytes = line.bytes,
                                .text = text,
                                .label = line.label,
                                .ejectsPage = line.ejects,
                                .unlisted = line.unlisted,
                                .includedMark = included ? '+' : ' ',
                                .notAssembled = line.skipped};
    if (writer.recorder) {
        if (!line.label.empty()) writer.recorder->labelDefined(line.label);
        for (std::string_view name : line.uses) writer.recorder->labelUsed(name);
    }
    run.totalBytes += static_cast<std::int32_t>(line.bytes.size());
    HexRecordState& record = state_.record;
    const ObjectFile object{*state_.files.hexFile, record};
    // Code that wrapped past 0FFFFH (an error) does not go on the record before.
    if (finished.mode == ListingMode::AddressAndBytes && record.hexLength != 0 &&
        static_cast<std::int64_t>(record.recordAddress) + record.recordCount != static_cast<std::int64_t>(address)) {
        finishHexRecord(object);
        record.recordAddress = address;
        startHexRecord(record);
    }
    if (!(line.skipped && state_.options.hideUnassembled)) {
        writer.listing.listStatement(finished);
        if (state_.files.htmlListing) state_.files.htmlListing->listStatement(finished);
    }
    emitObjectBytes(object, finished);
    if (state_.files.image) state_.files.image->takeLine(finished);
    if (!state_.warnings) return;
    RunWarnings& warnings = *state_.warnings;
    writer.columns.set(text, source);
    warnings.lines.attach(writer.diagnostics.warnings(), writer.columns, source.shownName());
    warnings.lines.startLine(source.physicalLine(), run.lineNumber);
    for (const extended::StatementNote& note : line.notes) {
        if (!note.warning) continue;
        const std::string_view field = std::string_view(text).substr(note.columns.begin, note.columns.size());
        warnings.lines.warnIn(causeOf(*note.warning), field, note.message);
    }
    if (finished.unlisted) warnings.unnumbered.push_back(finished.physicalLine);
    warnAboutLineBytes(warnings, finished, state_.record);
}

void ExtendedRun::warnAfterEnd(LineSource& source, std::string& text) {
    for (std::uint64_t further = 1; source.readLine(text); ++further) {
        checkStopSignal(state_);
        if (warnAboutStatementAfterEnd(*state_.warnings, text, further)) break;
    }
}

bool ExtendedRun::pass(int number, Writer* writer, const LineObserver& observer) {
    PassControl& run = state_.run;
    run.pass = number;
    run.passDone = false;
    run.lineNumber = 0;
    run.physicalLine = 0;
    assembler_.beginPass(number == 1, writer != nullptr);
    sources_.start(*state_.files.sourceFile, state_.files.sourcePath);
    // How many IFs were open as each source on the stack began.
    std::vector<std::size_t> conditionalsAtStart = {0};
    std::uint64_t lineIndex = 0;
    const bool keys = state_.console().hasKeyboard();
    const bool statusLine = state_.console().screenMode();
    std::string text;
    // Reused from line to line, with the room their lists took.
    std::vector<extended::Statement> statements;
    std::vector<AssembledStatement> parts;
    AssembledStatement joinedLine;
    bool ended = false;
    while (!ended) {
        try {
            checkAbortRequests(state_, keys);
            LineSource& source = sources_.top();
            if (!source.readLine(text)) {
                if (assembler_.closeConditionalsAbove(conditionalsAtStart.back()) > 0 && writer)
                    error(*writer, source, run.lineNumber, "IF without ENDIF at the end of " + source.shownName());
                if (sources_.depth() == 1) break;
                sources_.pop();
                conditionalsAtStart.pop_back();
                continue;
            }
            const bool included = sources_.depth() > 1;
            ++run.lineNumber;
            ++run.physicalLine;
            ++lineIndex;
            if (!writer && assembler_.countPlainInstruction(text)) {
                if (observer) observer(state_);
                if (statusLine) noteStatusLine(state_);
                continue;
            }
            extended::splitLine(text, statements);
            if (parts.size() < statements.size()) parts.resize(statements.size());
            assembler_.listUses(writer != nullptr && writer->recorder != nullptr);
            for (std::size_t i = 0; i < statements.size(); ++i)
                assembler_.assemble(text, statements[i], lineIndex, parts[i]);
            if (statements.size() > 1) joinedLine = joined(parts, statements.size());
            AssembledStatement& line = statements.size() > 1 ? joinedLine : parts.front();
            if (line.unlisted) --run.lineNumber;
            if (line.subtitle && (writer || state_.settings.subtitle == " ")) state_.settings.subtitle = *line.subtitle;
            if (line.ends) {
                ended = true;
                if (line.startAddress) run.startAddress = *line.startAddress;
                if (assembler_.closeConditionalsAbove(0) > 0)
                    line.notes.push_back({"IF without ENDIF before END", {}, std::nullopt});
            }
            if (line.include && !ended) {
                if (const std::optional<std::string> failure = sources_.include(*line.include, state_.files.inputs))
                    line.notes.push_back({*failure, {}, std::nullopt});
                else
                    conditionalsAtStart.push_back(assembler_.openConditionals());
            }
            if (writer) {
                if (line.askesForCrossReference && run.lineNumber == 1 && sources_.depth() == 1)
                    openCrossReference(*writer);
                report(*writer, source, run.lineNumber, text, line);
                write(*writer, source, text, line, included);
            }
            if (observer) observer(state_);
            if (statusLine) noteStatusLine(state_);
        } catch (const EscPressed&) {
            abortFromKeyboard(state_);
        }
    }
    if (!ended && writer)
        error(*writer, sources_.top(), run.lineNumber, "END statement not found at end of source file");
    if (ended && writer && state_.warnings) warnAfterEnd(sources_.top(), text);
    run.passDone = true;
    drawPendingStatusLine(state_);
    return assembler_.layoutMoved();
}

// The symbols in the table the summary, the page and the symbol file read.
void keepSymbols(const extended::SymbolTable& symbols, SymbolTable& table) {
    const std::vector<const extended::Symbol*> sorted = symbols.sortedByName();
    // The register names keep their own values here: they are left out.
    const std::size_t rows = sorted.size() + 1;
    table = SymbolTable{};
    table.maxSymbols = static_cast<int>(sorted.size());
    table.symbolNames.assign(rows, std::string());
    table.symbolValues.assign(rows, 0.0f);
    table.firstRowOfName.reset(rows);
    for (const extended::Symbol* symbol : sorted) {
        const auto row = static_cast<std::size_t>(++table.symbolCount);
        table.symbolNames[row] = symbol->name;
        table.symbolValues[row] = static_cast<float>(symbol->value);
    }
}

}  // namespace

void runExtendedPasses(AssemblyState& state, const LineObserver& observer) {
    ExtendedRun run(state);
    int pass = 1;
    bool moved = run.pass(pass, nullptr, observer);
    // On until nothing moves: a source whose values all settle in the
    // first pass goes straight to the writing one.
    while (moved && pass <= kMaxSettlingPasses) moved = run.pass(++pass, nullptr, observer);
    state.run.pass1LineCount = state.run.lineNumber;

    Files& files = state.files;
    if (state.files.sourceFile->changedSinceOpened())
        throw EnvironmentError(files.sourcePath, "cannot assemble", "it changed during the assembly");
    files.hexFile = std::make_unique<TextFile>(state.platform.files.createReplacing(files.hexPath), files.hexPath);
    if (files.htmlListing) {
        files.htmlFile =
            std::make_unique<TextFile>(state.platform.files.createReplacing(files.htmlPath), files.htmlPath);
        files.htmlListing->startListing(state.platform.files, files.htmlPath);
    }
    startExtraOutputs(state);
    Writer writer(state);
    writer.listing.countListingLine();
    state.record.hexLength = 0;
    state.run.totalBytes = 0;
    state.run.startAddress = 0;
    state.run.errorCount = 0;
    const bool stillMoving = run.pass(pass + 1, &writer, observer);
    if (moved || stillMoving) {
        Diagnostic diagnostic;
        const std::string message = "Values still change after " + std::to_string(kMaxSettlingPasses) + " passes";
        diagnostic.file = writer.diagnostics.file();
        diagnostic.listingLine = state.run.lineNumber;
        diagnostic.message = message;
        ++state.run.errorCount;
        writer.diagnostics.errors().report(diagnostic);
    }
    keepSymbols(run.symbols(), state.symbols);
    writeEndRecord({*files.hexFile, state.record}, state.run.startAddress);
}

}  // namespace pellux
