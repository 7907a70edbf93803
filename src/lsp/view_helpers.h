#pragma once
// What the answers share: ranges in the client's units, the token and the
// label under a position.
#include <cstdint>
#include <string>
#include <vector>

#include "lsp/features.h"
#include "lsp/line_tokens.h"

namespace pellux::lsp {

// The text and URI of a file of the analysis (the view's own for its own).
const DocumentText& textOf(const DocumentView& document, std::size_t file);
const std::string& uriOf(const DocumentView& document, std::size_t file);

// The name a file goes by in a text: as INCLUDE named it, the last part
// of its path for the document.
std::string fileNameOf(const DocumentView& document, std::size_t file);

// Characters [start, end) of a line as an LSP range.
Json rangeOf(const DocumentView& document, std::size_t line, std::size_t start, std::size_t end);
Json rangeOf(const DocumentView& document, std::size_t line, const LineToken& token);
// The same in another file of the analysis.
Json rangeIn(const DocumentView& document, std::size_t file, std::size_t line, std::size_t start, std::size_t end);
Json locationOf(const DocumentView& document, std::size_t file, std::size_t line, const LineToken& token);

// The line a position names, clamped to the document, and its column in
// characters.
struct Place {
    std::size_t line = 0;
    std::size_t column = 0;
};
Place placeOf(const DocumentView& document, Position position);

// The tokens of a line (0-based) of the view's text, in the language of
// the analysis; in the extended one, the words of macros (MACRO, ENDM,
// REPT, IRP, IRPC, LOCAL, EXITM) are directives and its macros' names are
// told apart.
std::vector<LineToken> tokensOf(const DocumentView& document, std::size_t line);
// The same for a line of any file of the analysis.
std::vector<LineToken> tokensIn(const DocumentView& document, std::size_t file, std::size_t line);

// A macro under a position: a call's mnemonic, or the name on its MACRO line.
struct MacroUnderCursor {
    const MacroFacts* macro = nullptr;
    std::size_t line = 0;
    LineToken token{TokenKind::MacroCall, 0, 0, {}};
};
MacroUnderCursor macroAt(const DocumentView& document, Position position);
// The tokens of the line (0-based) of a file that spell the macro's name.
std::vector<LineToken> tokensNamingMacro(const DocumentView& document, std::size_t file, std::size_t line,
                                         const MacroFacts& macro);

// A label under a position: where the name stands and what is known of it.
struct LabelUnderCursor {
    const LabelFacts* label = nullptr;
    std::size_t line = 0;
    LineToken token{TokenKind::Name, 0, 0, {}};
};
LabelUnderCursor labelAt(const DocumentView& document, Position position);

// The tokens of the line (0-based) of a file that spell the label's name:
// the definition field, or the terms that use it.
std::vector<LineToken> tokensNaming(const DocumentView& document, std::size_t file, std::size_t line,
                                    const std::string& name, TokenKind kind);

// "0156H (342)": a value as the listing shows it, and in decimal.
std::string valueText(float value);

}  // namespace pellux::lsp
