// Semantic tokens from the classic field split.
#include "lsp/features.h"
#include "lsp/view_helpers.h"

namespace pellux::lsp {

namespace {

// Indexes into the legend.
enum TokenType : int { kVariable, kKeyword, kMacro, kEnumMember, kNumber, kString, kComment, kOperator, kFunction };
// Bits to be added together, not indexes: the lowest bit stands for the first modifier of the
// legend and the next for the second, hence 1 and 2.
enum TokenModifier : int { kDeclaration = 1, kReadonly = 2 };

struct Classified {
    int type = -1;  // -1: not shown
    int modifiers = 0;
};

// Gives the kind of a token its place in the legend. An unknown mnemonic gets the default, type
// -1, and so stays without colour.
Classified classify(TokenKind kind) {
    switch (kind) {
    case TokenKind::LabelDefinition: return {kVariable, kDeclaration};
    case TokenKind::Name: return {kVariable, 0};
    case TokenKind::Instruction: return {kKeyword, 0};
    case TokenKind::Directive: return {kMacro, 0};
    case TokenKind::Register: return {kEnumMember, kReadonly};
    case TokenKind::Number: return {kNumber, 0};
    case TokenKind::Text: return {kString, 0};
    case TokenKind::Operator: return {kOperator, 0};
    case TokenKind::Comment: return {kComment, 0};
    case TokenKind::Control: return {kMacro, 0};
    case TokenKind::MacroDefinition: return {kFunction, kDeclaration};
    case TokenKind::MacroCall: return {kFunction, 0};
    case TokenKind::UnknownMnemonic: return {};
    }
    return {};
}

}  // namespace

// The order of the type names must follow TokenType, since the client receives numbers and looks
// them up here.
Json semanticTokensLegend() {
    return Json{{"tokenTypes",
                 {"variable", "keyword", "macro", "enumMember", "number", "string", "comment", "operator", "function"}},
                {"tokenModifiers", {"declaration", "readonly"}}};
}

Json semanticTokens(const DocumentView& document) {
    std::vector<std::int64_t> data;
    std::size_t previousLine = 0;
    std::int64_t previousStart = 0;
    for (std::size_t line = 0; line < document.text.lineCount(); ++line) {
        // End of the last token sent for this line, in bytes; one that starts before it is
        // dropped.
        std::size_t covered = 0;  // tokens never overlap
        for (const LineToken& token : tokensOf(document, line)) {
            const Classified classified = classify(token.kind);
            if (classified.type < 0 || token.start < covered || token.length == 0) continue;
            covered = token.end();
            const std::int64_t start = document.text.unitsBefore(line, token.start, document.encoding);
            const std::int64_t end = document.text.unitsBefore(line, token.end(), document.encoding);
            data.push_back(static_cast<std::int64_t>(line - previousLine));
            data.push_back(line == previousLine ? start - previousStart : start);
            data.push_back(end - start);
            data.push_back(classified.type);
            data.push_back(classified.modifiers);
            previousLine = line;
            previousStart = start;
        }
    }
    return Json{{"data", data}};
}

}  // namespace pellux::lsp
