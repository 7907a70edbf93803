#pragma once
// The HTML listing made in pass 2: the statement lines as the listing shows
// them, each with an anchor for its line number, the label uses linked to
// their definitions and the definitions to the symbol table (a macro's
// calls to its definition and the definition to its row of calls), the
// error lines above their statements. The lines go to a temporary file as
// they come; the page around them is written at the end (html_page.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/current_line.h"
#include "core/diagnostic.h"
#include "core/finished_line.h"
#include "core/pass_control.h"
#include "files/byte_stream.h"
#include "files/spool.h"
#include "files/text_files.h"
#include "output/listing_columns.h"
#include "output/memory_map.h"
#include "output/named_line.h"
#include "output/packed_lines.h"
#include "symbols/cross_reference_recorder.h"
#include "symbols/symbol_table.h"

namespace pellux {

// A report that concerns a line: an error, or a warning.
struct LineMessage {
    std::int64_t line = 0;
    std::string message;
    // A warning's earlier line of the source file, named in its text.
    NamedLine named;
};

class HtmlListing final : public CrossReferenceRecorder, public DiagnosticSink {
public:
    // line and run are the current line and where the pass stands, read
    // when a label is defined or used (a listed line comes as its record);
    // a statement line shows textWidth characters of the source text, as
    // in the listing.
    HtmlListing(const SymbolTable& table, const CurrentLine& line, const PassControl& run, std::size_t textWidth)
        : table_(table), line_(line), lineNumber_(run.lineNumber), textWidth_(textWidth) {}

    // Pass 1: a label entered into the table as its newest row.
    void labelDefined(std::string_view label) override;
    // Pass 2: a lookup of the current line found a user label.
    void labelUsed(std::string_view name) override;
    // A run whose table is complete before it lists a line (the extended
    // language) gives the row of each label with the line defining it, and
    // then, before each line is listed, where on it labels are defined and
    // used (offsets in its text).
    void takeLabelRow(std::size_t row, std::int64_t line, bool equated);
    void labelDefinedAt(std::size_t row, std::size_t offset, std::size_t length);
    void labelUsedAt(std::size_t row, std::size_t offset, std::size_t length);

    // Start of pass 2: the lines are held in memory, beyond 16 MB in a
    // temporary file beside the page.
    void startListing(FileSystem& files, const std::string& pagePath);
    // A diagnostic of pass 2: an error goes above the statement it
    // concerns; the first kKeptWarnings warnings are kept for the top of
    // the page (a source can give one on every line; the memory of a run
    // must not grow with its length).
    void report(const Diagnostic& diagnostic) override;
    bool readsColumns() const override { return false; }
    static constexpr std::size_t kKeptWarnings = 10000;
    // A line of pass 2 as the listing lists it; its bytes go to the map.
    [[gnu::noinline]] void listStatement(const FinishedLine& line);

    struct LabelRow {
        std::int64_t line = 0;  // 0: a register name, no line
        bool equated = false;   // defined by EQU, not an address
        PackedLines uses;       // the lines that use it, each once
    };
    // Indexed by the row of the symbol table.
    const std::vector<LabelRow>& labelRows() const { return rows_; }
    // A macro definition listed, with the listed lines that call it.
    struct MacroRow {
        std::string name;  // as the definition writes it
        std::int64_t line = 0;
        PackedLines calls;
    };
    // In the order of their definitions.
    const std::vector<MacroRow>& macroRows() const { return macros_; }
    const std::vector<LineMessage>& errors() const { return errors_; }
    // The warnings kept, each under its line of the source file.
    const std::vector<LineMessage>& warnings() const { return warnings_; }
    const MemoryMap& memoryMap() const { return map_; }
    // The number of the last line listed (0 before the first).
    std::int64_t lastListedLine() const { return lastListed_; }
    // The listing's number for a line of the source file as read in pass 2
    // (TITLE and EJECT lines counted, as warnings give them): a TITLE or
    // EJECT line has the number of the line after it, as its label does.
    std::int64_t listingLineOf(std::uint64_t physicalLine) const;
    // Hands the lines listed so far to take, in pieces.
    void readBackLines(const std::function<void(std::string_view)>& take);

private:
    struct Link {
        std::size_t offset;
        std::size_t length;
        char kind;  // 'L' a line, 'S' a row of the symbol table, 'M' a macro's row by its line
        std::int64_t target;
    };
    void writeStatementLine(const FinishedLine& line);
    void writeContinuationLines(const FinishedLine& line);
    void noteDefinitionOn(const FinishedLine& line);
    void linkMacroName(const FinishedLine& line);
    void errorReported(std::string_view message);

    const SymbolTable& table_;
    const CurrentLine& line_;
    const std::int64_t& lineNumber_;
    const std::size_t textWidth_;
    std::vector<LabelRow> rows_;
    std::vector<MacroRow> macros_;
    std::unordered_map<std::int64_t, std::size_t> macroRowOf_;  // by the line of the definition
    std::vector<LineMessage> errors_;
    std::vector<LineMessage> warnings_;
    MemoryMap map_;
    SpoolSink* spool_ = nullptr;  // under lines_
    std::unique_ptr<TextFile> lines_;
    std::vector<Link> links_;  // of the line being assembled
    std::size_t nextDefinition_ = 0;
    bool rowsGiven_ = false;  // by takeLabelRow, not in line order
    std::int64_t lastListed_ = 0;
    // The physical lines of pass 2 that take no number, in order.
    std::vector<std::uint64_t> unnumbered_;
    LineNumberField number_;
};

}  // namespace pellux
