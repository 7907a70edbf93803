#include "lsp/analysis.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <unordered_map>

#include "console/batch_console.h"
#include "console/cp437.h"
#include "console/display_name.h"
#include "core/finished_line.h"
#include "driver/assembly_state.h"
#include "driver/startup.h"
#include "lsp/diagnostics_bridge.h"
#include "lsp/file_uris.h"
#include "lsp/macro_records.h"
#include "extended/words.h"

namespace pellux::lsp {

namespace {

class DiscardedBytes final : public ByteSink {
public:
    void write(const char*, std::size_t) override {}
    void close() override {}
};

// Standard error: the warnings of -W go there too, but the editor takes
// every diagnostic as a value.
class DiscardedLines final : public LineSink {
public:
    void append(std::string_view) override {}
    void endLine() override {}
};

// Source bytes as the editor would hold them: bytes 80H-FFH as their
// glyphs, the rest (line ends too) as they are.
std::string editorText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) {
            text.push_back(c);
        } else {
            text += cp437Glyph(static_cast<unsigned char>(c));
        }
    }
    return text;
}

// The files of the run by the names they were opened under, each line
// read as a line of one of them.
class FileTable {
public:
    FileTable(std::vector<SourceFileFacts>& files, DocumentFiles& reader) : files_(files), reader_(reader) {}

    // The file and line the run is on; a file read for the first time is
    // added, as included by the line seen before.
    SourceLine lineOf(const PassControl& run) {
        if (run.sourceFile.empty()) return {0, run.physicalLine};
        if (run.sourceFile == kDocumentSourceName) return {0, run.sourceLine};
        const auto [entry, added] = byName_.try_emplace(std::string(run.sourceFile), 0);
        if (added) {
            entry->second = fileNamed(entry->first);
            shownAs_.try_emplace(displayName(entry->first), entry->second);
        }
        return {entry->second, run.sourceLine};
    }
    // The file a diagnostic names (as shown); the document for any other.
    std::size_t fileShownAs(std::string_view shown) const {
        const auto found = shownAs_.find(std::string(shown));
        return found == shownAs_.end() ? 0 : found->second;
    }
    void seen(SourceLine line) { previous_ = line; }

private:
    std::size_t fileNamed(const std::string& name) {
        const std::string path = reader_.resolvedName(name);
        for (std::size_t file = 1; file < files_.size(); ++file)
            if (files_[file].path == path) return file;
        const std::string* text = reader_.textOf(name);
        files_.push_back({.path = path,
                          .shownName = displayName(name),
                          .text = DocumentText(text ? editorText(*text) : std::string()),
                          .includedAt = previous_});
        return files_.size() - 1;
    }

    std::vector<SourceFileFacts>& files_;
    DocumentFiles& reader_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::unordered_map<std::string, std::size_t> shownAs_;
    SourceLine previous_;
};

// The definitions and uses of the labels, each with the line the run is
// on; held, in the extended language, until the line is taken (see
// LineRecords): a use in a line an expansion made counts on the body line
// and on the call, either of which may spell the name.
class LabelRecords final : public CrossReferenceRecorder {
public:
    LabelRecords(const PassControl& run, FileTable& files, std::vector<LabelFacts>& labels, bool held)
        : run_(run), files_(files), labels_(labels), held_(held) {}

    void labelDefined(std::string_view label) override {
        if (held_) {
            pending_.push_back({std::string(label), true});
        } else {
            defined(label, files_.lineOf(run_));
        }
    }
    void labelUsed(std::string_view name) override {
        if (held_) {
            pending_.push_back({std::string(name), false});
        } else {
            used(name, files_.lineOf(run_));
        }
    }
    // The records held for the line just taken, given to it (and the uses
    // to its call).
    void lineTaken(SourceLine at, std::optional<SourceLine> call = std::nullopt) {
        for (const Pending& record : pending_) {
            if (record.defines) {
                defined(record.name, at);
                continue;
            }
            used(record.name, at);
            if (call) used(record.name, *call);
        }
        pending_.clear();
    }

private:
    struct Pending {
        std::string name;
        bool defines = false;
    };
    void defined(std::string_view label, SourceLine at) { labelNamed(label).definitions.push_back(at); }
    // Once a line: held, a call's uses come between those of its body lines.
    void used(std::string_view name, SourceLine at) {
        std::vector<SourceLine>& uses = labelNamed(name).uses;
        const std::size_t count = uses.size();
        if (count > 0 && uses[count - 1] == at) return;
        if (held_ && count > 1 && uses[count - 2] == at) return;
        uses.push_back(at);
    }

    LabelFacts& labelNamed(std::string_view name) {
        const auto [entry, added] = rows_.try_emplace(std::string(name), labels_.size());
        if (added) labels_.push_back({.name = entry->first, .value = 0.0f, .definitions = {}, .uses = {}});
        return labels_[entry->second];
    }

    const PassControl& run_;
    FileTable& files_;
    std::vector<LabelFacts>& labels_;
    std::unordered_map<std::string, std::size_t> rows_;
    bool held_ = false;
    std::vector<Pending> pending_;
};

std::tm fixedTime() { return std::tm{}; }

LineFacts factsOf(const FinishedLine& finished) {
    LineFacts facts{.assembled = true,
                    .mode = finished.mode,
                    .listingLine = finished.lineNumber,
                    .address = finished.address,
                    .value = finished.value,
                    .count = finished.count,
                    .bytes = {},
                    .byteCount = finished.bytes.size()};
    facts.bytes.assign(finished.bytes.begin(), finished.bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                            kKeptBytes, finished.bytes.size())));
    return facts;
}

// What the listing puts behind the number of a line an expansion made.
constexpr char kExpandedMark = '*';

// Where the line taken last stands: a line an expansion made is shown on
// the line of the outermost call (a REPT's, IRP's or IRPC's opening line).
struct ExpansionPlace {
    bool lastExpanded = false;
    std::uint64_t lastPhysicalLine = 0;
    std::optional<SourceLine> call;
    // The listing's number of the call: when its facts are of this reading
    // of its file, the expansion's bytes are added to them.
    std::int64_t callListingLine = 0;
};

// Each line of the pass that writes, by the file and line the run is on:
// both languages hand them over the same way.
class LineRecords final : public FinishedLineSink {
public:
    LineRecords(const PassControl& run, FileTable& files, std::vector<SourceFileFacts>& facts, LabelRecords& labels,
                MacroRecords& macros, ExpansionPlace& place)
        : run_(run), files_(files), facts_(facts), labels_(labels), macros_(macros), place_(place) {}

    void takeLine(const FinishedLine& line) override {
        const SourceLine at = files_.lineOf(run_);
        place_.lastPhysicalLine = line.physicalLine;
        place_.lastExpanded = line.includedMark == kExpandedMark;
        if (place_.lastExpanded) {
            macros_.calls(line, at);
            labels_.lineTaken(at, place_.call);
            if (place_.call) addBytes(*place_.call, line);
            return;
        }
        labels_.lineTaken(at);
        place_.call = at;
        place_.callListingLine = line.lineNumber;
        if (at.line == 0) return;
        macros_.calls(line, at);
        if (const std::optional<MacroRecords::Opening> opening = macros_.fileLine(line, at)) {
            place_.call = opening->at;
            place_.callListingLine = opening->listingLine;
        }
        std::vector<LineFacts>& lines = facts_[at.file].lines;
        const auto index = static_cast<std::size_t>(at.line - 1);
        if (lines.size() <= index) lines.resize(index + 1);
        if (!lines[index].assembled) lines[index] = factsOf(line);
    }

private:
    void addBytes(SourceLine call, const FinishedLine& line) {
        if (line.mode != ListingMode::AddressAndBytes || line.bytes.empty() || call.line == 0) return;
        std::vector<LineFacts>& lines = facts_[call.file].lines;
        if (call.line > lines.size()) return;
        LineFacts& facts = lines[call.line - 1];
        if (facts.listingLine != place_.callListingLine) return;
        if (facts.mode != ListingMode::AddressAndBytes) {
            facts.mode = ListingMode::AddressAndBytes;
            facts.address = line.address;
            facts.count = 0;
        }
        for (const std::uint8_t byte : line.bytes)
            if (facts.bytes.size() < kKeptBytes) facts.bytes.push_back(byte);
        facts.byteCount += line.bytes.size();
        facts.count += line.count;
    }

    const PassControl& run_;
    FileTable& files_;
    std::vector<SourceFileFacts>& facts_;
    LabelRecords& labels_;
    MacroRecords& macros_;
    ExpansionPlace& place_;
};

// The call whose expansion made the line of a diagnostic: an error there
// names its call; a warning comes behind the line it is about.
std::optional<SourceLine> callOf(const pellux::Diagnostic& diagnostic, const ExpansionPlace& place) {
    const bool named =
        std::any_of(diagnostic.related.begin(), diagnostic.related.end(),
                    [](const RelatedLocation& related) { return related.role == RelatedRole::MacroCall; });
    const bool behindExpanded = diagnostic.severity == pellux::Severity::Warning && place.lastExpanded &&
                                diagnostic.physicalLine == place.lastPhysicalLine;
    if (!named && !behindExpanded) return std::nullopt;
    return place.call;
}

}  // namespace

std::vector<std::string> includeFoldersOf(const AnalysisOptions& options, const DocumentPlace& place) {
    const std::string documentFolder = folderOfPath(place.path);
    const std::string base = place.workspace.empty() ? documentFolder : place.workspace;
    std::vector<std::string> folders;
    for (const std::string& folder : options.includeFolders) {
        if (folder.empty() || (folder.front() != '/' && base.empty())) continue;  // nowhere to take it from
        std::string path = absolutePath(folder, base);
        // One given relative is named from the document's folder, as a run
        // there names it ("lib/io.asm" in messages).
        if (folder.front() != '/' && !documentFolder.empty()) {
            const std::string relative = relativePath(path, documentFolder);
            if (!relative.empty()) path = relative;
        }
        folders.push_back(std::move(path));
    }
    return folders;
}

Analysis analyse(std::string_view text, const AnalysisOptions& options, const DocumentPlace& place) {
    Analysis analysis;
    analysis.extended = options.extended;
    analysis.files.push_back(
        {.path = place.path, .shownName = std::string(kDocumentSourceName), .text = DocumentText(), .includedAt = {}});
    DocumentFiles files(text, place.path, place.openTexts);
    const std::string stem = std::string(kDocumentSourceName.substr(0, kDocumentSourceName.find('.')));
    DiscardedBytes consoleText;
    BatchConsole console(consoleText, nullptr);
    DiscardedLines standardError;
    FileTable table(analysis.files, files);
    ExpansionPlace expansionPlace;
    DiagnosticsBridge diagnostics(
        analysis.diagnostics, [&table](std::string_view shown) { return table.fileShownAs(shown); },
        [&expansionPlace](const pellux::Diagnostic& diagnostic) { return callOf(diagnostic, expansionPlace); });
    Platform platform{console, files, standardError, fixedTime};
    platform.diagnostics = &diagnostics;
    RunOptions runOptions;
    runOptions.quiet = true;
    runOptions.warnings = options.warnings;
    runOptions.extended = options.extended;
    runOptions.includeFolders = includeFoldersOf(options, place);
    AssemblyState state(platform, runOptions);
    LabelRecords records(state.run, table, analysis.labels, options.extended);
    platform.labels = &records;
    MacroRecords macros(analysis.macros);
    LineRecords lines(state.run, table, analysis.files, records, macros, expansionPlace);
    platform.finishedLines = &lines;

    // The line before the first one of an included file is its INCLUDE.
    const auto observe = [&table](const AssemblyState& seen) {
        if (seen.run.physicalLine != 0) table.seen(table.lineOf(seen.run));
    };
    analysis.exitStatus = runAssembler({stem}, state, observe).exitStatus;
    analysis.pathsLookedAt.assign(files.pathsLookedAt().begin(), files.pathsLookedAt().end());

    // The extended passes leave their symbols in the rows without the
    // index that findSymbol reads: they are looked up by their rows.
    std::unordered_map<std::string_view, float> extendedValues;
    if (options.extended)
        for (std::size_t row = 1; row < state.symbols.symbolNames.size(); ++row)
            extendedValues.try_emplace(state.symbols.symbolNames[row], state.symbols.symbolValues[row]);
    for (LabelFacts& label : analysis.labels) {
        if (options.extended) {
            if (const auto found = extendedValues.find(label.name); found != extendedValues.end())
                label.value = found->second;
            continue;
        }
        const SymbolLookup row = findSymbol(state.symbols, label.name);
        if (row.symbolFound) label.value = state.symbols.symbolValues[static_cast<std::size_t>(row.symbolIndex)];
    }
    return analysis;
}

std::optional<std::size_t> fileWithPath(const Analysis& analysis, const std::string& path) {
    if (path.empty()) return std::nullopt;
    for (std::size_t file = 0; file < analysis.files.size(); ++file)
        if (analysis.files[file].path == path) return file;
    return std::nullopt;
}

bool looksAt(const Analysis& analysis, const std::string& path) {
    return std::binary_search(analysis.pathsLookedAt.begin(), analysis.pathsLookedAt.end(), path);
}

const LabelFacts* findLabel(const Analysis& analysis, std::string_view name) {
    for (const LabelFacts& label : analysis.labels)
        if (label.name == name) return &label;
    return nullptr;
}

const MacroFacts* findMacro(const Analysis& analysis, std::string_view word) {
    const std::string canonical = extended::canonicalName(word);
    for (const MacroFacts& macro : analysis.macros)
        if (macro.name == canonical && !macro.definitions.empty()) return &macro;
    return nullptr;
}

bool isLocalName(std::string_view name) {
    return name.size() > 2 && name.starts_with("??") &&
           std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const LineFacts* lineFacts(const Analysis& analysis, SourceLine line) {
    if (line.file >= analysis.files.size()) return nullptr;
    const std::vector<LineFacts>& lines = analysis.files[line.file].lines;
    if (line.line == 0 || line.line > lines.size()) return nullptr;
    const LineFacts& facts = lines[line.line - 1];
    return facts.assembled ? &facts : nullptr;
}

}  // namespace pellux::lsp
