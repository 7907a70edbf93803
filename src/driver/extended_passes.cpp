/*
 * Reads the source again and again until no value moves, then once more to write the outputs. Each
 * pass takes lines from the top of a stack of sources, on which included files and macro
 * expansions are pushed and popped; a line is assembled, kept as part of a body, or refused once
 * the expansion limit is passed. Symbols, macros and the notes on unclosed bodies carry over from
 * pass to pass, while counters and the stack start afresh. Errors, listing and object code come
 * only from the pass that has a Writer.
 */
#include "driver/extended_passes.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/extended_page_labels.h"
#include "driver/extended_sources.h"
#include "driver/extra_outputs.h"
#include "driver/macro_lines.h"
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

// Behind the line number: a line of an included file, a line of a macro expansion.
constexpr char kIncludedMark = '+';
constexpr char kExpandedMark = '*';

// SourceOnly leaves the switch for the return below it, which also covers a value outside the
// enumeration.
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
    // Starts from a copy of the first statement, so parts may not be empty. The others are folded
    // into it, and a body or call they open is moved out of parts, not copied.
    AssembledStatement line = parts.front();
    for (std::size_t i = 1; i < count; ++i) {
        AssembledStatement& part = parts[i];
        if (part.skipped) continue;
        // The latest statement with something to list takes the columns, until one with bytes
        // holds them for good. Value, AddressOnly, AddressAndBytes, Value ends on the third: its
        // address goes with the bytes, and the last Value is not shown.
        if (line.listed != Listed::AddressAndBytes && part.listed != Listed::SourceOnly) {
            line.listed = part.listed;
            line.address = part.address;
            line.value = part.value;
            line.reserved = part.reserved;
        }
        line.bytes.insert(line.bytes.end(), part.bytes.begin(), part.bytes.end());
        line.advance += part.advance;
        // The last origin on the line wins, as do the last start address, include and subtitle.
        // The label below goes the other way: the first one found stays.
        if (part.origin) line.origin = part.origin;
        line.notes.insert(line.notes.end(), part.notes.begin(), part.notes.end());
        line.uses.insert(line.uses.end(), part.uses.begin(), part.uses.end());
        line.ends = line.ends || part.ends;
        if (part.startAddress) line.startAddress = part.startAddress;
        if (part.include) line.include = part.include;
        if (part.subtitle) line.subtitle = part.subtitle;
        line.ejects = line.ejects || part.ejects;
        // Skipped statements never get here, so one assembled statement is enough to make the
        // whole line count as assembled.
        line.skipped = line.skipped && part.skipped;
        if (line.label.empty()) line.label = part.label;
        if (part.opensBody) line.opensBody = std::move(part.opensBody);
        if (part.call) line.call = std::move(part.call);
        line.exitsExpansion = line.exitsExpansion || part.exitsExpansion;
    }
    return line;
}

// Where a field of the line being read lies in the file it comes from.
class SourceColumns final : public FieldColumns {
public:
    // Both the text and the source are borrowed, so this has to be called again for each line
    // before a field of it is looked up.
    void set(std::string_view text, const LineSource& source) {
        text_ = text;
        source_ = &source;
    }
    // Finds a field by where its characters lie, not by what they say, so a copy of the same text
    // gives nullopt. std::less_equal orders even pointers into unrelated buffers, which a plain
    // comparison does not promise. A field of 3 characters starting at offset 6 asks the source
    // for the raw columns 6 to 9, the end not included.
    std::optional<ColumnRange> columnsOf(std::string_view field) const override {
        const std::less_equal<const char*> notAfter;
        if (field.empty() || !notAfter(text_.data(), field.data()) ||
            !notAfter(field.data() + field.size(), text_.data() + text_.size()))
            return std::nullopt;
        const auto first = static_cast<std::size_t>(field.data() - text_.data());
        return source_->rawColumns(first, first + field.size());
    }

private:
    std::string_view text_;
    const LineSource* source_ = nullptr;
};

// What the writing pass needs beyond the settling ones.
struct Writer {
    // The diagnostics are built with the listing, so listing must stay declared before them:
    // members are initialized in the order of their declaration.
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

// Holds what must outlive a single pass. The symbols and the assembler are the same objects
// throughout, which lets a later pass use what an earlier one found; pass() resets the rest at its
// start.
class ExtendedRun {
public:
    explicit ExtendedRun(AssemblyState& state)
        : state_(state), sources_(state.platform.files, state.options.includeFolders) {}

    // One pass; writer when it is the one that writes. True when the
    // layout moved.
    bool pass(int number, Writer* writer, const LineObserver& observer);
    extended::SymbolTable& symbols() { return symbols_; }
    // Values that never settle: the error names the name the latest pass
    // moved first, at the line that defines it.
    void reportUnsettled(Writer& writer);
    // The page's label links, for a writing pass that defines each name
    // where the settled pass before it did.
    void linkPageLabels(HtmlListing& page) { pageLabels_.giveRows(symbols_, state_.symbols, page); }

private:
    void report(Writer& writer, const LineSource& source, std::int64_t listingLine, std::string_view text,
                const AssembledStatement& line);
    void error(Writer& writer, const LineSource& source, std::int64_t listingLine, const std::string& message);
    void write(Writer& writer, const LineSource& source, std::string_view text, const AssembledStatement& line,
               char mark);
    // Macros: a body line taken; an expansion put on the stack or left.
    void record(std::string_view text, const LineSource& source, AssembledStatement& line);
    void expand(std::shared_ptr<const extended::MacroBody> body, extended::ExpansionPlan plan, CallSite call);
    void leaveExpansion();
    void stopExpanding();
    // Whether an expansion asked for on this line may go on the stack; an error note when not.
    bool mayExpand(AssembledStatement& line) const;
    void openCrossReference(Writer& writer);
    // -W: the first statement behind END, on the END line.
    void warnAfterEnd(LineSource& source, std::string_view& text);

    AssemblyState& state_;
    extended::SymbolTable symbols_;
    // Built from symbols_, so it has to be declared after it.
    extended::StatementAssembler assembler_{symbols_};
    LineSources sources_;
    // Keeps its own strings: the sources that the move was found in may be gone when
    // reportUnsettled reads it.
    struct Move {
        std::string file;
        std::uint64_t physicalLine = 0;
        std::int64_t listingLine = 0;
        std::string name;
        std::optional<ColumnRange> columns;
    };
    std::optional<Move> lastMove_;
    ExtendedPageLabels pageLabels_;
    // How many IFs were open as each source on the stack began.
    std::vector<std::size_t> conditionalsAtStart_;
    // Holds a value from the line that opens a body until its ENDM or the end of its source. While
    // it does, lines are stored and not assembled.
    std::optional<BodyRecording> recording_;
    std::optional<BodyRecording> finished_;  // the body whose ENDM was the line just read
    // Counts expansions only. The stack can be deeper, since included files and the main file lie
    // on it too.
    std::size_t expansionDepth_ = 0;
    // Counts the lines read from all expansions of a pass together, not for each expansion, and is
    // compared with options.expansionLimit.
    std::uint64_t expandedLines_ = 0;
    std::uint32_t localCounter_ = 0;
    // The line indexes of the bodies left without ENDM in this pass and the one before.
    std::unordered_set<std::uint64_t> unclosedBodies_;
    // An unclosed body is discovered only at the end of its source, too late for a note on the
    // line that opened it. The index kept here lets the next pass give the note there.
    std::unordered_set<std::uint64_t> unclosedBefore_;
    // The listing lines of the macro definitions closed by ENDM, in this pass and the one before: the page
    // gives a definition its row when it is one the writing pass will close too.
    std::unordered_set<std::int64_t> macrosDefined_;
    std::unordered_set<std::int64_t> macrosDefinedBefore_;
};

std::string unclosedBodyMessage(const extended::ExpansionPlan& plan) {
    return plan.kind == extended::ExpansionKind::Macro ? "MACRO " + plan.name + " without ENDM"
                                                       : plan.name + " without ENDM";
}

// Null for a source that is not a macro expansion, such as a file.
const MacroLines* expansionOf(const LineSource& source) { return dynamic_cast<const MacroLines*>(&source); }
// The same, quicker while the main file, no expansion, is alone on the stack.
const MacroLines* expansionOf(const LineSource& source, const LineSources& sources) {
    return sources.depth() > 1 ? expansionOf(source) : nullptr;
}

// For errors that belong to no note of a statement. They are placed at the line the source read
// last, without columns, and raise the error count themselves.
void ExtendedRun::error(Writer& writer, const LineSource& source, std::int64_t listingLine,
                        const std::string& message) {
    Diagnostic diagnostic;
    diagnostic.file = source.shownName();
    diagnostic.physicalLine = source.physicalLine();
    diagnostic.listingLine = listingLine;
    diagnostic.message = message;
    // Declared outside the branch so that it is still alive when the diagnostic is reported.
    std::array<RelatedLocation, 2> related;
    if (const MacroLines* expansion = expansionOf(source)) {
        related = expansion->related();
        diagnostic.related = related;
    }
    ++state_.run.errorCount;
    writer.diagnostics.errors().report(diagnostic);
}

// Gives the error notes of a line; its warnings are left to write(), which attaches the warning
// reporter first. Every error adds one to the count.
void ExtendedRun::report(Writer& writer, const LineSource& source, std::int64_t listingLine, std::string_view text,
                         const AssembledStatement& line) {
    if (line.notes.empty()) return;  // most lines: nothing to set up
    bool anyError = false;
    const MacroLines* expansion = expansionOf(source, sources_);
    std::array<RelatedLocation, 2> related;
    if (expansion) related = expansion->related();
    for (const extended::StatementNote& note : line.notes) {
        if (note.warning) continue;
        Diagnostic diagnostic;
        diagnostic.file = source.shownName();
        diagnostic.physicalLine = source.physicalLine();
        diagnostic.listingLine = listingLine;
        if (expansion) diagnostic.related = related;
        // An empty range means that the note is about the whole line. Others count in the text as
        // assembled and are turned into columns of the raw line by the source.
        if (note.columns.size() > 0) diagnostic.columns = source.rawColumns(note.columns.begin, note.columns.end);
        diagnostic.message = note.message;
        ++state_.run.errorCount;
        writer.diagnostics.errors().report(diagnostic);
        anyError = true;
    }
    // The source text is written to the console once, after all its errors: a line with three
    // errors is shown once.
    if (anyError && !state_.options.quiet) {
        state_.console().writeText(text);
        state_.console().writeLineEnd();
    }
}

// Opens the file at the first request and does nothing at later ones. The TextFile comes first
// because the CrossReferenceFile writes through it. A recorder of the platform keeps its place,
// and the new file then does not become the writer's recorder.
void ExtendedRun::openCrossReference(Writer& writer) {
    Files& files = state_.files;
    if (files.crefEnabled) return;
    files.crefFile = std::make_unique<TextFile>(state_.platform.files.createReplacing(files.crefPath), files.crefPath);
    files.crossReference = std::make_unique<CrossReferenceFile>(*files.crefFile, state_.run.lineNumber);
    files.crefEnabled = true;
    if (!state_.platform.labels) writer.recorder = files.crossReference.get();
}

// Sends one line to every output: recorder, HEX record, listing, page, image, observer of finished
// lines and, last, the warnings. They share one FinishedLine, so they agree on addresses and
// bytes. Needs the line number as finally settled by pass().
void ExtendedRun::write(Writer& writer, const LineSource& source, std::string_view text, const AssembledStatement& line,
                        char mark) {
    PassControl& run = state_.run;
    const auto count = static_cast<std::int32_t>(line.advance);
    // The page links a call to its definition, a definition to its row of calls.
    extended::ColumnRange macroName;
    std::int64_t macroDefinedOn = 0;
    bool definesMacro = false;
    // A definition is marked only when the pass before saw its ENDM, since at the opening line
    // this pass cannot know yet whether one follows. A call takes precedence over a definition.
    if (line.call) {
        macroName = line.call->name;
        macroDefinedOn = line.call->definedOn;
    } else if (line.opensBody && line.opensBody->plan.kind == extended::ExpansionKind::Macro &&
               macrosDefinedBefore_.contains(run.lineNumber)) {
        macroName = line.opensBody->name;
        definesMacro = true;
    }
    // An ORG line shows its new origin and does not advance from it. With address 256 and an
    // advance of 3 the next address is 259; with an origin of 512 both are 512.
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
                                .includedMark = mark,
                                .notAssembled = line.skipped,
                                .macroNameAt = macroName.begin,
                                .macroNameLength = macroName.size(),
                                .macroDefinedOn = macroDefinedOn,
                                .definesMacro = definesMacro};
    if (writer.recorder) {
        if (!line.label.empty()) writer.recorder->labelDefined(line.label);
        for (std::string_view name : line.uses) writer.recorder->labelUsed(name);
    }
    // Only bytes really formed are counted, so reserved storage adds nothing to the total.
    run.totalBytes += static_cast<std::int32_t>(line.bytes.size());
    HexRecordState& record = state_.record;
    const ObjectFile object{*state_.files.hexFile, record};
    // Code that wrapped past 0FFFFH (an error) does not go on the record before.
    if (finished.mode == ListingMode::AddressAndBytes && record.hexLength != 0 &&
        static_cast<std::int64_t>(record.recordAddress) + record.recordCount != static_cast<std::int64_t>(address)) {
        // The place where the record would go on is summed in 64 bits. A record begun at 65534
        // with 2 bytes expects 65536, and a line that wrapped to address 0 does not match it, so
        // the record is finished and a new one starts at 0.
        finishHexRecord(object);
        record.recordAddress = address;
        startHexRecord(record);
    }
    // Under macroCodeOnly an expanded line is shown only if it has bytes or an error. A warning
    // alone does not bring it back.
    const bool hiddenExpansion = mark == kExpandedMark && state_.options.macroCodeOnly && line.bytes.empty() &&
                                 std::none_of(line.notes.begin(), line.notes.end(),
                                              [](const extended::StatementNote& note) { return !note.warning; });
    // Hiding touches the listing and the page only. The object bytes, the image and the warnings
    // below still get the line.
    if (!(line.skipped && state_.options.hideUnassembled) && !hiddenExpansion) {
        writer.listing.listStatement(finished);
        if (HtmlListing* page = state_.files.htmlListing.get()) {
            pageLabels_.linkLine(text, line.uses, *page);
            page->listStatement(finished);
        }
    }
    emitObjectBytes(object, finished);
    if (state_.files.image) state_.files.image->takeLine(finished);
    if (state_.platform.finishedLines) state_.platform.finishedLines->takeLine(finished);
    if (!state_.warnings) return;
    RunWarnings& warnings = *state_.warnings;
    // Pointed at this line before any warning goes out: the fields are views of its text and would
    // not be found in the text of the line before.
    writer.columns.set(text, source);
    warnings.lines.attach(writer.diagnostics.warnings(), writer.columns, source.shownName());
    warnings.lines.startLine(source.physicalLine(), run.lineNumber);
    for (const extended::StatementNote& note : line.notes) {
        if (!note.warning) continue;
        // The range must begin within the text, as substr throws beyond its end. An empty range
        // gives an empty field, which stands for the whole line.
        const std::string_view field = text.substr(note.columns.begin, note.columns.size());
        warnings.lines.warnIn(causeOf(*note.warning), field, note.message);
    }
    if (finished.unlisted) warnings.unnumbered.push_back(finished.physicalLine);
    warnAboutLineBytes(warnings, finished, state_.record);
}

// Reads on in the source that held END until one statement has been warned about or the text runs
// out. further is 1 for the line directly behind END. Needs state_.warnings to be set, and
// overwrites text.
void ExtendedRun::warnAfterEnd(LineSource& source, std::string_view& text) {
    for (std::uint64_t further = 1; source.readLine(text); ++further) {
        checkStopSignal(state_);
        if (warnAboutStatementAfterEnd(*state_.warnings, std::string(text), further)) break;
    }
}

// Takes one line, or the rest of an opening line, into the body being recorded. When the line
// closes the body, the recording ends here: a sound macro goes to the table, and a repetition
// waits in finished_ for pass() to expand it. Must be called only while recording_ holds a value.
void ExtendedRun::record(std::string_view text, const LineSource& source, AssembledStatement& line) {
    BodyRecording& body = *recording_;
    const std::optional<extended::ColumnRange> end = extended::bodyEnd(text, body.depth);
    // The statements before the closing ENDM on its line are the body's too.
    std::string_view kept = text.substr(0, end ? end->begin : text.size());
    // Cuts off the separator that stood before ENDM. From "NOP ! ENDM" the text before ENDM is
    // "NOP ! ": the blank goes, then the '!', and "NOP " is kept.
    if (end) {
        while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.remove_suffix(1);
        if (!kept.empty() && kept.back() == '!') kept.remove_suffix(1);
    }
    // A blank line inside the body is kept, so the body has the same lines as its source. Only a
    // closing line with nothing before its ENDM adds none.
    if (kept.find_first_not_of(" \t") != std::string_view::npos || !end)
        body.body->lines.push_back({std::string(kept), source.physicalLine(), state_.run.lineNumber});
    if (!end) return;
    // Blanks alone after the '!' raise no error.
    const std::size_t bang = text.find('!', end->end);
    if (bang != std::string_view::npos && text.find_first_not_of(" \t", bang + 1) != std::string_view::npos)
        line.notes.push_back({"The statements behind ENDM on its line are not assembled", {}, std::nullopt});
    // Moving from an optional leaves it holding a value, so the reset is needed; without it the
    // next line would still be taken for a body line.
    finished_ = std::move(recording_);
    recording_.reset();
    const bool defines = !finished_->faulty && finished_->plan.kind == extended::ExpansionKind::Macro;
    if (defines) {
        // The name and parameters are copied, as finished_ is still read below. The body is
        // shared, so an expansion can hold on to it by itself.
        assembler_.macros().define({.name = finished_->plan.name,
                                    .parameters = finished_->plan.parameters,
                                    .body = finished_->body,
                                    .physicalLine = finished_->opening.physicalLine,
                                    .listingLine = finished_->opening.listingLine});
        macrosDefined_.insert(finished_->opening.listingLine);
    }
    // A definition went to the table and a faulty body is dropped; a REPT, IRP
    // or IRPC stays to be expanded unless a limit is reached.
    if (finished_->faulty || defines || !mayExpand(line)) finished_.reset();
}

// Refuses at the limit, not beyond it: with as many expansions on the stack as allowed, the next
// one gets the note. Call it before the line is reported, or the note is lost.
bool ExtendedRun::mayExpand(AssembledStatement& line) const {
    std::string problem;
    if (expansionDepth_ >= extended::kMaxExpansionDepth)
        problem = "Macro expansions nested more than " + std::to_string(extended::kMaxExpansionDepth) + " deep";
    else if (expandedLines_ >= state_.options.expansionLimit)
        problem = "More than " + std::to_string(state_.options.expansionLimit) + " lines expanded";
    if (problem.empty()) return true;
    line.notes.push_back({std::move(problem), {}, std::nullopt});
    return false;
}

// Pushes the source and the count of open IFs together; the two stacks must keep the same height.
// The lines of the expansion are read from the next turn of the loop in pass().
void ExtendedRun::expand(std::shared_ptr<const extended::MacroBody> body, extended::ExpansionPlan plan, CallSite call) {
    sources_.push(std::make_unique<MacroLines>(std::move(body), std::move(plan), std::move(call), localCounter_));
    conditionalsAtStart_.push_back(assembler_.openConditionals());
    ++expansionDepth_;
}

// Pops sources up to and including the innermost expansion. With the main file, a macro and a file
// it included on the stack, both the file and the macro go. IFs opened in a source are closed
// before its entry is popped, because that entry says how many to leave open. The main file is
// never popped.
void ExtendedRun::leaveExpansion() {
    // An include read from the expansion ends with it.
    while (sources_.depth() > 1) {
        const bool expansion = expansionOf(sources_.top()) != nullptr;
        assembler_.closeConditionalsAbove(conditionalsAtStart_.back());
        sources_.pop();
        conditionalsAtStart_.pop_back();
        if (expansion) {
            --expansionDepth_;
            return;
        }
    }
}

// Drops all expansions at once when the line limit is passed. A body begun at depth 3 is dropped
// with them when the stack falls to 1, while one begun in the main file at depth 1 goes on.
void ExtendedRun::stopExpanding() {
    while (expansionDepth_ > 0) leaveExpansion();
    // A body being read from an expansion goes with it.
    if (recording_ && recording_->sourceDepth > sources_.depth()) recording_.reset();
}

// Reads the source once, up to END or the end of the main file. Without a writer it only settles
// values and reports nothing. The result says whether the layout moved, which is what makes the
// caller run another pass.
bool ExtendedRun::pass(int number, Writer* writer, const LineObserver& observer) {
    PassControl& run = state_.run;
    run.pass = number;
    run.passDone = false;
    run.lineNumber = 0;
    run.physicalLine = 0;
    assembler_.beginPass(number == 1, writer != nullptr);
    const bool page = state_.files.htmlListing != nullptr;
    if (page) pageLabels_.beginPass();
    sources_.start(*state_.files.sourceFile, state_.files.sourcePath);
    // One entry for the main file, which begins with no IF open. It stays to the end of the pass,
    // so back() can be used throughout.
    conditionalsAtStart_ = {0};
    recording_.reset();
    // The sets of the last pass become those of the pass before. A moved-from set has an
    // unspecified content, so it is cleared before use.
    unclosedBefore_ = std::move(unclosedBodies_);
    unclosedBodies_.clear();
    macrosDefinedBefore_ = std::move(macrosDefined_);
    macrosDefined_.clear();
    expansionDepth_ = 0;
    expandedLines_ = 0;
    localCounter_ = 0;
    // Counts every line read, expanded and unlisted ones too, and is never taken back as the line
    // number is. This makes it the key by which a line is found again in the next pass.
    std::uint64_t lineIndex = 0;
    const bool keys = state_.console().hasKeyboard();
    const bool statusLine = state_.console().screenMode();
    std::string_view text;  // as its source keeps it, until the next read
    // Reused from line to line, with the room their lists took.
    std::vector<extended::Statement> statements;
    std::vector<AssembledStatement> parts;
    AssembledStatement joinedLine;
    std::vector<std::string_view> labels;  // for the page
    bool ended = false;
    // What follows from the source on top, looked at again only when the stack changes.
    std::uint64_t stackSeen = sources_.changes() - 1;
    const MacroLines* expansion = nullptr;
    char mark = ' ';
    while (!ended) {
        try {
            checkAbortRequests(state_, keys);
            LineSource& source = sources_.top();
            // True on the first turn as well, since stackSeen starts at a value different from the
            // current count.
            if (stackSeen != sources_.changes()) {
                stackSeen = sources_.changes();
                expansion = expansionOf(source, sources_);
                // Only the source on top decides. A file included from within an expansion is
                // marked as included, and its lines do not count toward the expansion limit.
                mark = expansion ? kExpandedMark : sources_.depth() > 1 ? kIncludedMark : ' ';
                run.sourceFile = source.path();
            }
            // The source on top has run out. A body left open in it is dropped, its IFs are
            // closed, and reading goes on in the source below; the main file ends the loop
            // instead.
            if (!source.readLine(text)) {
                if (recording_ && recording_->sourceDepth == sources_.depth()) {
                    // Noted in every pass, although the error is given only in the writing one:
                    // the next pass needs it.
                    unclosedBodies_.insert(recording_->lineIndex);
                    // Given on the opening line when the pass before found it too.
                    if (writer && !unclosedBefore_.contains(recording_->lineIndex)) {
                        Diagnostic diagnostic;
                        const std::string message = unclosedBodyMessage(recording_->plan);
                        diagnostic.file = recording_->opening.file;
                        diagnostic.physicalLine = recording_->opening.physicalLine;
                        diagnostic.listingLine = recording_->opening.listingLine;
                        diagnostic.message = message;
                        ++state_.run.errorCount;
                        writer->diagnostics.errors().report(diagnostic);
                    }
                    recording_.reset();
                }
                // The call stands before the test of writer so that the IFs are closed in every
                // pass. In the other order a settling pass would carry them into the source below.
                if (assembler_.closeConditionalsAbove(conditionalsAtStart_.back()) > 0 && writer)
                    error(*writer, source, run.lineNumber,
                          expansion ? "IF without ENDIF at the end of the expansion of " + expansion->plan().name
                                    : "IF without ENDIF at the end of " + source.shownName());
                // The main file stays on the stack, since the missing END is reported at it after
                // the loop.
                if (sources_.depth() == 1) break;
                if (expansion) --expansionDepth_;
                sources_.pop();
                conditionalsAtStart_.pop_back();
                continue;
            }
            ++run.lineNumber;
            ++run.physicalLine;
            ++lineIndex;
            run.sourceLine = source.physicalLine();
            const bool tooMany = expansion && ++expandedLines_ > state_.options.expansionLimit;
            // A body line is text, not code: only the lines assembled are counted.
            if (!tooMany && !recording_ && !writer && assembler_.countPlainInstruction(text)) {
                // The continue passes by the end of the loop, so the observer and the status line
                // are served here too.
                if (observer) observer(state_);
                if (statusLine) noteStatusLine(state_);
                continue;
            }
            // Compared after the line is assembled: if nothing had moved before it, the first move
            // was on this line.
            const bool movedBefore = assembler_.layoutMoved();
            std::optional<std::string_view> bodyStart;
            labels.clear();
            // The line that closes a body is the body's, not assembled.
            const bool bodyLine = recording_.has_value();
            if (tooMany || bodyLine) {
                // The object is reused, so what an earlier line left in it has to go before notes
                // are added.
                joinedLine = AssembledStatement{};
                if (tooMany)
                    joinedLine.notes.push_back({"More than " + std::to_string(state_.options.expansionLimit) +
                                                    " lines expanded: the expansions stop here",
                                                {},
                                                std::nullopt});
                else
                    record(text, source, joinedLine);
            }
            std::size_t count = 0;
            if (!tooMany && !bodyLine) {
                assembler_.setExpanding(expansionDepth_ > 0);
                // Uses are collected only when the recorder or the page will read them.
                assembler_.listUses(writer != nullptr && (writer->recorder != nullptr || page));
                extended::splitLine(text, statements);
                // The list only grows, so entries past count may be left from an earlier line.
                // What follows has to go by count, not by the size of parts.
                if (parts.size() < statements.size()) parts.resize(statements.size());
                while (count < statements.size()) {
                    const extended::Statement& statement = statements[count];
                    AssembledStatement& part = parts[count++];
                    assembler_.assemble(text, statement, lineIndex, part);
                    // The statements behind a MACRO, REPT, IRP or IRPC on its line begin its body.
                    if (part.opensBody) {
                        // In "REPT 2 ! NOP" the body begins with " NOP". If nothing follows the
                        // '!', the start is an empty view, which is not the same as no start at
                        // all.
                        const std::size_t bang = text.find('!', statement.columns.end);
                        if (bang != std::string_view::npos) bodyStart = text.substr(bang + 1);
                        break;
                    }
                }
                if (page)
                    for (std::size_t i = 0; i < count; ++i)
                        if (!parts[i].label.empty()) labels.push_back(parts[i].label);
                if (count > 1) joinedLine = joined(parts, count);
            }
            // A single statement is used where it lies, without a copy. Several statements, a body
            // line and a refused line are in joinedLine.
            AssembledStatement& line = count == 1 ? parts.front() : joinedLine;
            // An unlisted line gives its number back: read as 12, it leaves 11, and the next line
            // is 12 again. This comes before the page, the notes and the outputs use the number.
            if (line.unlisted) --run.lineNumber;
            if (page) pageLabels_.lineDefines(labels, run.lineNumber);
            if (!movedBefore && assembler_.firstMoved()) {
                const auto& moved = *assembler_.firstMoved();
                lastMove_ = Move{source.shownName(), source.physicalLine(), run.lineNumber, moved.name,
                                 source.rawColumns(moved.columns.begin, moved.columns.end)};
            }
            // A single blank is the initial value and stands for no subtitle yet, so a settling
            // pass keeps the first one it meets.
            if (line.subtitle && (writer || state_.settings.subtitle == " ")) state_.settings.subtitle = *line.subtitle;
            if (line.ends) {
                ended = true;
                if (line.startAddress) run.startAddress = *line.startAddress;
                // END closes every IF, whichever source opened it, in all passes. The note is
                // added before the line is reported.
                if (assembler_.closeConditionalsAbove(0) > 0)
                    line.notes.push_back({"IF without ENDIF before END", {}, std::nullopt});
            }
            // The count is pushed only when the include succeeded, since only then is there a new
            // source for it to belong to.
            if (line.include && !ended) {
                if (const std::optional<std::string> failure = sources_.include(*line.include, state_.files.inputs))
                    line.notes.push_back({*failure, {}, std::nullopt});
                else
                    conditionalsAtStart_.push_back(assembler_.openConditionals());
            }
            if (line.opensBody && !ended) {
                // The recording starts before the line is reported, so that the notes added below
                // still appear on it. The depth of the stack is kept to tell which source the body
                // belongs to.
                recording_ = BodyRecording{.plan = std::move(line.opensBody->plan),
                                           .faulty = line.opensBody->faulty,
                                           .body = std::make_shared<extended::MacroBody>(),
                                           .depth = 1,
                                           .sourceDepth = sources_.depth(),
                                           .opening = {source.shownName(), source.physicalLine(), run.lineNumber},
                                           .lineIndex = lineIndex};
                recording_->body->file = source.shownName();
                recording_->body->folder = source.folder();
                if (unclosedBefore_.contains(lineIndex))
                    line.notes.push_back({unclosedBodyMessage(recording_->plan), {}, std::nullopt});
                // The rest of the line may close the body at once. "REPT 2 ! NOP ! ENDM" is
                // opened, recorded and expanded within one turn. record() then empties recording_,
                // so the note above that reads it has to come first.
                if (bodyStart) record(*bodyStart, source, line);
            }
            // A call that is refused is taken off the line, so the page gets no link from it and
            // nothing is expanded below.
            if (line.call && !ended && !mayExpand(line)) line.call.reset();
            if (writer) {
                if (line.askesForCrossReference && run.lineNumber == 1 && sources_.depth() == 1)
                    openCrossReference(*writer);
                report(*writer, source, run.lineNumber, text, line);
                write(*writer, source, text, line, mark);
            }
            // The stack changes only after the line has been reported and written: its text lives
            // in the source on top, which these steps may destroy. At most one of them is taken
            // for a line.
            if (tooMany) {
                stopExpanding();
            } else if (line.exitsExpansion) {
                leaveExpansion();
            } else if (line.call && !ended) {
                expand(std::move(line.call->body), std::move(line.call->plan),
                       {source.shownName(), source.physicalLine(), run.lineNumber});
            } else if (finished_) {
                // Expanded at the line of ENDM, but the place given for the call is the line that
                // opened the body. The reset keeps the next line from expanding it again.
                expand(finished_->body, std::move(finished_->plan), finished_->opening);
                finished_.reset();
            }
            if (observer) observer(state_);
            if (statusLine) noteStatusLine(state_);
        } catch (const EscPressed&) {
            abortFromKeyboard(state_);
        }
    }
    // Without END the loop is left only at the end of the main file, so that file is on top here.
    if (!ended && writer)
        error(*writer, sources_.top(), run.lineNumber, "END statement not found at end of source file");
    if (ended && writer && state_.warnings) warnAfterEnd(sources_.top(), text);
    run.passDone = true;
    run.sourceFile = {};  // its source is gone with the run
    drawPendingStatusLine(state_);
    // Asked at the very end, so that a move on the last line still counts.
    return assembler_.layoutMoved();
}

// Adds one error after the writing pass. If no move was noted with a name, it is placed at the
// last listing line of the diagnostics' own file.
void ExtendedRun::reportUnsettled(Writer& writer) {
    Diagnostic diagnostic;
    std::string message = "Values still change after " + std::to_string(kMaxSettlingPasses) + " passes";
    if (lastMove_) {
        diagnostic.file = lastMove_->file;
        diagnostic.physicalLine = lastMove_->physicalLine;
        diagnostic.listingLine = lastMove_->listingLine;
        diagnostic.columns = lastMove_->columns;
        message += ": " + lastMove_->name + " still moves";
    } else {
        diagnostic.file = writer.diagnostics.file();
        diagnostic.listingLine = state_.run.lineNumber;
    }
    diagnostic.message = message;
    ++state_.run.errorCount;
    writer.diagnostics.errors().report(diagnostic);
}

// The symbols in the table the summary, the page and the symbol file read.
void keepSymbols(const extended::SymbolTable& symbols, SymbolTable& table) {
    // Rows are counted from 1 and row 0 stays empty: three symbols take four entries, rows 1 to 3.
    const std::vector<const extended::Symbol*> sorted = symbols.sortedByName();
    // The register names keep their own values here: they are left out.
    const std::size_t rows = sorted.size() + 1;
    // Starts from a new table, because this may run twice in a run and the second call must not
    // add to the rows of the first.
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

// Settles the values, opens the output files, runs the writing pass and closes the HEX file with
// its end record. If values move in passes 1 and 2 but not in 3, pass 4 writes. If they have not
// settled at the limit, the outputs are still written and an error is added.
void runExtendedPasses(AssemblyState& state, const LineObserver& observer) {
    ExtendedRun run(state);
    int pass = 1;
    bool moved = run.pass(pass, nullptr, observer);
    // On until nothing moves: a source whose values all settle in the
    // first pass goes straight to the writing one.
    while (moved && pass <= kMaxSettlingPasses) moved = run.pass(++pass, nullptr, observer);
    state.run.pass1LineCount = state.run.lineNumber;

    Files& files = state.files;
    // Asked before the files below are created, so a source that changed meanwhile stops the run
    // before they are replaced.
    if (state.files.sourceFile->changedSinceOpened())
        throw EnvironmentError(files.sourcePath, "cannot assemble", "it changed during the assembly");
    files.hexFile = std::make_unique<TextFile>(state.platform.files.createReplacing(files.hexPath), files.hexPath);
    if (files.htmlListing) {
        files.htmlFile =
            std::make_unique<TextFile>(state.platform.files.createReplacing(files.htmlPath), files.htmlPath);
        files.htmlListing->startListing(state.platform.files, files.htmlPath);
    }
    startExtraOutputs(state);
    // The rows have to be known before the writing pass, which links each line as it lists it.
    // They are not given when values still move, since a name might then be defined on another
    // line; linkLine then does nothing.
    if (files.htmlListing && !moved) {
        keepSymbols(run.symbols(), state.symbols);
        run.linkPageLabels(*files.htmlListing);
    }
    Writer writer(state);
    writer.listing.countListingLine();
    // The totals are those of the writing pass alone. The start address in particular was set by
    // END in the earlier passes too.
    state.record.hexLength = 0;
    state.run.totalBytes = 0;
    state.run.startAddress = 0;
    state.run.errorCount = 0;
    const bool stillMoving = run.pass(pass + 1, &writer, observer);
    // The writing pass is checked as well: a value that moved in it makes its output just as
    // unsettled. The error is added after the count was set to 0, so it is kept.
    if (moved || stillMoving) run.reportUnsettled(writer);
    // Taken again after the writing pass, so that the table holds the values that pass ended with.
    keepSymbols(run.symbols(), state.symbols);
    writeEndRecord({*files.hexFile, state.record}, state.run.startAddress);
}

}  // namespace pellux
