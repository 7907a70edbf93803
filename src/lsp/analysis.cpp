#include "lsp/analysis.h"

#include <ctime>
#include <string>
#include <unordered_map>

#include "console/batch_console.h"
#include "core/finished_line.h"
#include "driver/assembly_state.h"
#include "driver/startup.h"
#include "files/memory_files.h"
#include "lsp/diagnostics_bridge.h"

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

// The definitions (pass 1) and uses (pass 2) of the labels, each with the
// physical line the run is on.
class LabelRecords final : public CrossReferenceRecorder {
public:
    LabelRecords(const PassControl& run, std::vector<LabelFacts>& labels) : run_(run), labels_(labels) {}

    void labelDefined(std::string_view label) override {
        labelNamed(label).definitionLines.push_back(run_.physicalLine);
    }
    void labelUsed(std::string_view name) override {
        std::vector<std::uint64_t>& uses = labelNamed(name).useLines;
        if (uses.empty() || uses.back() != run_.physicalLine) uses.push_back(run_.physicalLine);
    }

private:
    LabelFacts& labelNamed(std::string_view name) {
        const auto [entry, added] = rows_.try_emplace(std::string(name), labels_.size());
        if (added) labels_.push_back({.name = entry->first, .value = 0.0f, .definitionLines = {}, .useLines = {}});
        return labels_[entry->second];
    }

    const PassControl& run_;
    std::vector<LabelFacts>& labels_;
    std::unordered_map<std::string, std::size_t> rows_;
};

std::tm fixedTime() { return std::tm{}; }

LineFacts factsOf(const AssemblyState& state) {
    const FinishedLine finished =
        finishedLine(state.line, state.run.locationCounter, state.run.lineNumber, state.run.physicalLine);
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

}  // namespace

Analysis analyse(std::string_view text, const AnalysisOptions& options) {
    Analysis analysis;
    MemoryFileSystem files;
    const std::string stem = std::string(kDocumentSourceName.substr(0, kDocumentSourceName.find('.')));
    files.files[std::string(kDocumentSourceName)] = std::string(text);
    DiscardedBytes consoleText;
    BatchConsole console(consoleText, nullptr);
    DiscardedLines standardError;
    DiagnosticsBridge diagnostics(analysis.diagnostics);
    Platform platform{console, files, standardError, fixedTime};
    platform.diagnostics = &diagnostics;
    RunOptions runOptions;
    runOptions.quiet = true;
    runOptions.warnings = options.warnings;
    runOptions.extended = options.extended;
    AssemblyState state(platform, runOptions);
    LabelRecords records(state.run, analysis.labels);
    platform.labels = &records;

    const auto observe = [&analysis](const AssemblyState& seen) {
        if (seen.run.pass != 2 || seen.run.physicalLine == 0) return;
        const auto index = static_cast<std::size_t>(seen.run.physicalLine - 1);
        if (analysis.lines.size() <= index) analysis.lines.resize(index + 1);
        analysis.lines[index] = factsOf(seen);
    };
    analysis.exitStatus = runAssembler({stem}, state, observe).exitStatus;

    for (LabelFacts& label : analysis.labels) {
        const SymbolLookup row = findSymbol(state.symbols, label.name);
        if (row.symbolFound) label.value = state.symbols.symbolValues[static_cast<std::size_t>(row.symbolIndex)];
    }
    return analysis;
}

const LabelFacts* findLabel(const Analysis& analysis, std::string_view name) {
    for (const LabelFacts& label : analysis.labels)
        if (label.name == name) return &label;
    return nullptr;
}

const LineFacts* lineFacts(const Analysis& analysis, std::uint64_t physicalLine) {
    if (physicalLine == 0 || physicalLine > analysis.lines.size()) return nullptr;
    const LineFacts& facts = analysis.lines[physicalLine - 1];
    return facts.assembled ? &facts : nullptr;
}

}  // namespace pellux::lsp
