#pragma once
// What one assembly of a document tells the editor: the labels with their
// values, definitions and uses, each line's address and bytes, and the
// errors and warnings. Made by a whole run of the assembler in memory: no
// file is written and the console text is dropped. The files the document
// INCLUDEs are read too (see DocumentFiles), and what is known of their
// lines is kept by file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/current_line.h"
#include "core/diagnostic.h"
#include "lsp/document_files.h"
#include "lsp/document_text.h"

namespace pellux::lsp {

// What the editor's settings select ({"pellux": {"extended": ..,
// "warnings": ..}}).
struct AnalysisOptions {
    // The warnings of -W as well as the errors.
    bool warnings = true;
    // The extended language of -x in place of the classic one.
    bool extended = false;
    // The folders of -I, in order, where INCLUDE looks after the including
    // file's own; as given (see includeFoldersOf).
    std::vector<std::string> includeFolders = {};

    bool operator==(const AnalysisOptions&) const = default;
};

enum class Severity { Error = 1, Warning = 2 };

// A line of one of the files of the assembly (Analysis::files; 0 is the
// document), counted from 1 as the editor lands on it: TITLE and EJECT
// lines count.
struct SourceLine {
    std::size_t file = 0;
    std::uint64_t line = 0;
    friend bool operator==(const SourceLine&, const SourceLine&) = default;
};

// Another line an error or warning names: the earlier line whose bytes
// the overlap warning's go over.
struct RelatedLine {
    std::size_t file = 0;
    std::uint64_t physicalLine = 0;
    std::string message;
};

// An error or warning on a line of a file: for one of a line that a macro
// expansion made, the line of the call that the expansion came from (the
// outermost one), with the body line it was made of as related.
struct Diagnostic {
    Severity severity = Severity::Error;
    std::size_t file = 0;
    std::uint64_t physicalLine = 0;
    // The field at fault as bytes of the line, each a character of the
    // editor's; none: the whole statement is.
    std::optional<ColumnRange> columns;
    // UTF-8: source bytes in it are shown as their glyphs.
    std::string message;
    // A warning's cause (see warningCode); empty for an error.
    std::string code;
    std::vector<RelatedLine> related;
};

struct LabelFacts {
    // As the symbol table holds it: source bytes, folded to upper case.
    std::string name;
    float value = 0.0f;
    // Every line that defines the name (a duplicate adds one); the first
    // one counts.
    std::vector<SourceLine> definitions;
    // The lines whose operands use the label, in order, each once.
    std::vector<SourceLine> uses;
};

// A line as the pass that writes left it, in either language; lines it
// did not reach (after END) are not assembled.
struct LineFacts {
    bool assembled = false;
    ListingMode mode = ListingMode::SourceOnly;
    std::int64_t listingLine = 0;
    float address = 0.0f;
    float value = 0.0f;  // what an EQU line lists
    std::int32_t count = 0;
    // The first kKeptBytes bytes of the statement.
    std::vector<std::uint8_t> bytes;
    std::size_t byteCount = 0;
};
inline constexpr std::size_t kKeptBytes = 16;

// A file of the assembly: the document, or one that an INCLUDE read.
struct SourceFileFacts {
    // Absolute; empty for a document that has no file.
    std::string path;
    // As INCLUDE named it, shown safely ("lib/io.asm"), as messages give it.
    std::string shownName;
    // What the assembly read; empty for the document, whose text the
    // editor holds.
    DocumentText text;
    // The INCLUDE line that read it first (the document: none, line 0).
    SourceLine includedAt;
    // Its lines; index: line less 1. A file included more than once keeps
    // what its first reading made of them.
    std::vector<LineFacts> lines = {};
};

// A macro of the extended language, by name: the MACRO lines that define
// it (the first counts) and the lines that call it. A call in the body of
// another macro is that body line; a call an expansion made up (a
// parameter as the mnemonic) is none.
struct MacroFacts {
    // Canonical: upper case, every $ left out.
    std::string name;
    std::vector<SourceLine> definitions;
    // The first definition's, as written.
    std::vector<std::string> parameters;
    std::vector<SourceLine> calls;
};

struct Analysis {
    // 0, 1 or 2 as the run would exit (2: the document holds no line).
    int exitStatus = 0;
    // Assembled in the extended language.
    bool extended = false;
    std::vector<LabelFacts> labels;
    std::vector<MacroFacts> macros;
    // The document first, then each included file as it was first read.
    std::vector<SourceFileFacts> files;
    // Every path an INCLUDE looked at, found or not, sorted.
    std::vector<std::string> pathsLookedAt;
    std::vector<Diagnostic> diagnostics;
};

// Where the document stands: its file (absolute, or empty for none), the
// workspace's folder (relative -I folders are taken from it, else from the
// document's folder) and the open documents' texts.
struct DocumentPlace {
    std::string path;
    std::string workspace;
    OpenTexts openTexts;
};

// Assembles the source bytes (see DocumentText::bytes).
Analysis analyse(std::string_view text, const AnalysisOptions& options = {}, const DocumentPlace& place = {});

// The -I folders of the options as absolute paths.
std::vector<std::string> includeFoldersOf(const AnalysisOptions& options, const DocumentPlace& place);

// The file of the analysis with this absolute path: its index, or none.
std::optional<std::size_t> fileWithPath(const Analysis& analysis, const std::string& path);
// Whether a file under the path can change the assembly.
bool looksAt(const Analysis& analysis, const std::string& path);

const LabelFacts* findLabel(const Analysis& analysis, std::string_view name);
// The macro a word names (in any case), if it has a definition.
const MacroFacts* findMacro(const Analysis& analysis, std::string_view word);
// A name the extended language makes for a LOCAL one (??0001).
bool isLocalName(std::string_view name);
// What the assembly made of a line of one of its files; none for a line
// it did not assemble.
const LineFacts* lineFacts(const Analysis& analysis, SourceLine line);

}  // namespace pellux::lsp
