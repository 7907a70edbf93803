#pragma once
// The answers to the editor's questions on one document, as LSP JSON.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/analysis.h"
#include "lsp/document_text.h"

namespace pellux::lsp {

using Json = nlohmann::json;

// A file of the analysis as the client knows it: open there (its
// diagnostics are published for it) or only on disk.
struct FileView {
    std::string uri;
    const DocumentText* text = nullptr;
    bool open = false;
};

// A document with its latest analysis, seen by a client that counts
// columns in `encoding`. The analysis may be that of another document
// which INCLUDEs this one: file says which of its files the text is.
struct DocumentView {
    const std::string& uri;
    const DocumentText& text;
    const Analysis& analysis;
    PositionEncoding encoding;
    std::size_t file = 0;
    // Every file of the analysis by index; empty when it read the
    // document alone.
    std::vector<FileView> files = {};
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
