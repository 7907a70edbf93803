// Diagnostics, definitions, references, symbols and renames of labels.
#include <algorithm>
#include <string_view>

#include "lsp/features.h"
#include "lsp/view_helpers.h"

namespace pellux::lsp {

namespace {

// The statement of a line: first token to the last one before the comment;
// the whole line when it holds none.
Json statementRange(const DocumentView& document, std::size_t line) {
    const std::vector<LineToken> tokens = lineTokens(document.text.lineBytes(line));
    std::size_t start = 0, end = 0;
    bool found = false;
    for (const LineToken& token : tokens) {
        if (token.kind == TokenKind::Comment) continue;
        if (!found) start = token.start;
        end = token.end();
        found = true;
    }
    if (!found) end = document.text.lineBytes(line).size();
    return rangeOf(document, line, start, end);
}

// Every definition of the label, then every use, as (line, token).
struct Occurrence {
    std::size_t line;
    LineToken token;
};
std::vector<Occurrence> occurrencesOf(const DocumentView& document, const LabelFacts& label, bool definitions) {
    std::vector<Occurrence> found;
    const auto collect = [&](const std::vector<std::uint64_t>& lines, TokenKind kind) {
        for (const std::uint64_t physical : lines)
            for (LineToken& token : tokensNaming(document, static_cast<std::size_t>(physical - 1), label.name, kind))
                found.push_back({static_cast<std::size_t>(physical - 1), std::move(token)});
    };
    if (definitions) collect(label.definitionLines, TokenKind::LabelDefinition);
    collect(label.useLines, TokenKind::Name);
    return found;
}

// The defining mnemonic of a label's first line, for its kind of symbol.
int symbolKindOf(const DocumentView& document, const LabelFacts& label) {
    constexpr int kFunction = 12, kVariable = 13, kConstant = 14;
    if (label.definitionLines.empty()) return kFunction;
    for (const LineToken& token : lineTokens(document.text.lineBytes(label.definitionLines.front() - 1))) {
        if (token.kind != TokenKind::Directive) continue;
        if (token.text == "EQU") return kConstant;
        if (token.text == "DB" || token.text == "DW" || token.text == "DS") return kVariable;
    }
    return kFunction;
}

bool isSeparatorOrOperator(char c) {
    return c == ' ' || c == ',' || c == ';' || c == '\'' || c == ':' || c == '+' || c == '-' || c == '*' || c == '/' ||
           c == '@';
}

// Why a new name cannot stand for the label, or empty when it can.
std::string refusalOfName(const DocumentView& document, const LabelFacts& label, const std::string& newName) {
    if (newName.empty()) return "a label needs a name";
    const DocumentText asSource(newName);
    if (asSource.lineCount() != 1) return "a label is one line";
    const std::string& bytes = asSource.bytes();
    // A character without a byte of its own became a '?'.
    if (std::count(bytes.begin(), bytes.end(), '?') != std::count(newName.begin(), newName.end(), '?'))
        return "'" + newName + "' holds a character the source cannot hold";
    std::string folded;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte == 0x7F || isSeparatorOrOperator(c))
            return "'" + newName + "' holds a character that ends a label";
        folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    const char first = folded[0];
    if ((first >= '0' && first <= '9')) return "a label cannot begin with a digit";
    if (folded == "$") return "$ is the location counter";
    if (isRegisterName(folded)) return folded + " is a register";
    if (folded != label.name && findLabel(document.analysis, folded) != nullptr)
        return glyphsOf(folded) + " is already a label";
    return {};
}

}  // namespace

Json diagnosticsOf(const DocumentView& document) {
    const std::size_t lastLine = document.text.lineCount() - 1;
    const auto lineOf = [lastLine](std::uint64_t physicalLine) {
        return std::min(static_cast<std::size_t>(physicalLine - 1), lastLine);
    };
    Json list = Json::array();
    for (const Diagnostic& diagnostic : document.analysis.diagnostics) {
        const std::size_t line = lineOf(diagnostic.physicalLine);
        Json range;
        if (diagnostic.columns) {
            const std::size_t length = document.text.lineBytes(line).size();
            range = rangeOf(document, line, std::min<std::size_t>(diagnostic.columns->first, length),
                            std::min<std::size_t>(diagnostic.columns->end, length));
        } else {
            range = statementRange(document, line);
        }
        Json item{{"range", std::move(range)},
                  {"severity", static_cast<int>(diagnostic.severity)},
                  {"source", "pellux"},
                  {"message", diagnostic.message}};
        if (!diagnostic.code.empty()) item["code"] = diagnostic.code;
        if (!diagnostic.related.empty()) {
            Json related = Json::array();
            for (const RelatedLine& other : diagnostic.related)
                related.push_back(
                    {{"location",
                      {{"uri", document.uri}, {"range", statementRange(document, lineOf(other.physicalLine))}}},
                     {"message", other.message}});
            item["relatedInformation"] = std::move(related);
        }
        list.push_back(std::move(item));
    }
    return list;
}

Json definitionAt(const DocumentView& document, Position position) {
    const LabelUnderCursor under = labelAt(document, position);
    if (under.label == nullptr || under.label->definitionLines.empty()) return nullptr;
    const auto line = static_cast<std::size_t>(under.label->definitionLines.front() - 1);
    const std::vector<LineToken> definitions =
        tokensNaming(document, line, under.label->name, TokenKind::LabelDefinition);
    if (definitions.empty()) return nullptr;
    return locationOf(document, line, definitions.front());
}

Json referencesAt(const DocumentView& document, Position position, bool includeDeclaration) {
    const LabelUnderCursor under = labelAt(document, position);
    if (under.label == nullptr) return nullptr;
    Json list = Json::array();
    for (const Occurrence& occurrence : occurrencesOf(document, *under.label, includeDeclaration))
        list.push_back(locationOf(document, occurrence.line, occurrence.token));
    return list;
}

Json documentSymbols(const DocumentView& document) {
    Json list = Json::array();
    for (const LabelFacts& label : document.analysis.labels) {
        if (label.definitionLines.empty()) continue;
        const auto line = static_cast<std::size_t>(label.definitionLines.front() - 1);
        const std::vector<LineToken> names = tokensNaming(document, line, label.name, TokenKind::LabelDefinition);
        if (names.empty()) continue;
        list.push_back({{"name", glyphsOf(label.name)},
                        {"detail", valueText(label.value)},
                        {"kind", symbolKindOf(document, label)},
                        {"range", rangeOf(document, line, 0, document.text.lineBytes(line).size())},
                        {"selectionRange", rangeOf(document, line, names.front())}});
    }
    return list;
}

Json prepareRenameAt(const DocumentView& document, Position position) {
    const LabelUnderCursor under = labelAt(document, position);
    if (under.label == nullptr) return nullptr;
    return Json{{"range", rangeOf(document, under.line, under.token)}, {"placeholder", glyphsOf(under.token.text)}};
}

Json renameAt(const DocumentView& document, Position position, const std::string& newName,
              std::optional<RequestRefused>& refused) {
    constexpr int kRequestFailed = -32803;
    const LabelUnderCursor under = labelAt(document, position);
    if (under.label == nullptr) {
        refused = RequestRefused{kRequestFailed, "no label here to rename"};
        return nullptr;
    }
    if (const std::string why = refusalOfName(document, *under.label, newName); !why.empty()) {
        refused = RequestRefused{kRequestFailed, "cannot rename " + glyphsOf(under.label->name) + ": " + why};
        return nullptr;
    }
    Json edits = Json::array();
    for (const Occurrence& occurrence : occurrencesOf(document, *under.label, true))
        edits.push_back({{"range", rangeOf(document, occurrence.line, occurrence.token)}, {"newText", newName}});
    return Json{{"changes", {{document.uri, edits}}}};
}

}  // namespace pellux::lsp
