#pragma once
// The answers to the editor's questions on one document, as LSP JSON.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/analysis.h"
#include "lsp/document_text.h"

namespace pellux::lsp {

using Json = nlohmann::json;

// A document with its latest analysis, seen by a client that counts
// columns in `encoding`.
struct DocumentView {
    const std::string& uri;
    const DocumentText& text;
    const Analysis& analysis;
    PositionEncoding encoding;
};

// A refusal that goes back as the error of the request.
struct RequestRefused {
    int code;
    std::string message;
};

// Every item the client may ask about a position of.
Json diagnosticsOf(const DocumentView& document);
Json hoverAt(const DocumentView& document, Position position);
Json definitionAt(const DocumentView& document, Position position);
Json referencesAt(const DocumentView& document, Position position, bool includeDeclaration);
Json documentSymbols(const DocumentView& document);
Json completionAt(const DocumentView& document, Position position);
Json prepareRenameAt(const DocumentView& document, Position position);
// The edit, or the reason it is refused.
Json renameAt(const DocumentView& document, Position position, const std::string& newName,
              std::optional<RequestRefused>& refused);
Json semanticTokens(const DocumentView& document);
// The legend that semanticTokens uses.
Json semanticTokensLegend();

}  // namespace pellux::lsp
