/*
 * Turns the client's positions into tokens, macros and labels, and turns tokens back into ranges
 * and locations for the client. Coming in, placeOf clamps a position and converts its column,
 * tokensOf cuts that line, and macroAt or labelAt looks up the token found there. Going out,
 * rangeIn counts columns in the client's encoding against the text that textOf picks. File numbers
 * index the analysis's files, and ownFile decides when the view's own text and URI are used.
 * Nothing is kept between calls, so a line is cut again each time.
 */
#include "lsp/view_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "console/display_name.h"
#include "extended/words.h"
#include "output/text_forms.h"

namespace pellux::lsp {

namespace {

// An index past the end, or a file without text, counts as the view's own, so textOf never
// dereferences a null pointer and textOf and uriOf fall back together.
bool ownFile(const DocumentView& document, std::size_t file) {
    return file == document.file || file >= document.files.size() || document.files[file].text == nullptr;
}

bool isMacroWord(std::string_view word) {
    for (const std::string_view known : {"MACRO", "ENDM", "REPT", "IRP", "IRPC", "LOCAL", "EXITM"})
        if (word == known) return true;
    return false;
}

// The classic cut of a line with the extended language's macros told
// apart: `NAME MACRO`, ` NAME MACRO` (the name as a mnemonic, MACRO an
// operand), and a call.
void markMacros(std::vector<LineToken>& tokens, const Analysis& analysis) {
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        LineToken& token = tokens[index];
        LineToken* next = index + 1 < tokens.size() ? &tokens[index + 1] : nullptr;
        // MACRO is cut as a mnemonic after a name in the label field, but as an operand when the
        // name itself stands as the mnemonic, so either kind is accepted.
        const bool defines = next != nullptr && next->text == "MACRO" &&
                             (next->kind == TokenKind::UnknownMnemonic || next->kind == TokenKind::Name);
        if ((token.kind == TokenKind::LabelDefinition || token.kind == TokenKind::UnknownMnemonic) && defines) {
            token.kind = TokenKind::MacroDefinition;
            next->kind = TokenKind::Directive;
            // Stops here so that whatever follows MACRO keeps the kind the cut gave it.
            return;
        }
        if (token.kind != TokenKind::UnknownMnemonic) continue;
        // Tested before findMacro, so these words stay directives even if a macro shares their
        // name.
        if (isMacroWord(token.text)) {
            token.kind = TokenKind::Directive;
        } else if (findMacro(analysis, token.text) != nullptr) {
            token.kind = TokenKind::MacroCall;
        }
    }
}

}  // namespace

const DocumentText& textOf(const DocumentView& document, std::size_t file) {
    return ownFile(document, file) ? document.text : *document.files[file].text;
}

const std::string& uriOf(const DocumentView& document, std::size_t file) {
    return ownFile(document, file) ? document.uri : document.files[file].uri;
}

std::string fileNameOf(const DocumentView& document, std::size_t file) {
    const SourceFileFacts& facts = document.analysis.files[file];
    if (file != 0 || facts.path.empty()) return facts.shownName;
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole path;
    // "/a/b.asm" gives "b.asm".
    return displayName(facts.path.substr(facts.path.rfind('/') + 1));
}

Json rangeIn(const DocumentView& document, std::size_t file, std::size_t line, std::size_t start, std::size_t end) {
    const DocumentText& text = textOf(document, file);
    const auto position = [&](std::size_t column) {
        return Json{{"line", line}, {"character", text.unitsBefore(line, column, document.encoding)}};
    };
    return Json{{"start", position(start)}, {"end", position(end)}};
}

Json rangeOf(const DocumentView& document, std::size_t line, std::size_t start, std::size_t end) {
    return rangeIn(document, document.file, line, start, end);
}

Json rangeOf(const DocumentView& document, std::size_t line, const LineToken& token) {
    return rangeOf(document, line, token.start, token.end());
}

Json locationOf(const DocumentView& document, std::size_t file, std::size_t line, const LineToken& token) {
    return Json{{"uri", uriOf(document, file)}, {"range", rangeIn(document, file, line, token.start, token.end())}};
}

Place placeOf(const DocumentView& document, Position position) {
    const std::size_t last = document.text.lineCount() - 1;
    Place place;
    place.line = position.line < 0 ? 0 : std::min(static_cast<std::size_t>(position.line), last);
    place.column = document.text.charactersBefore(place.line, position.character, document.encoding);
    return place;
}

std::vector<LineToken> tokensOf(const DocumentView& document, std::size_t line) {
    return tokensIn(document, document.file, line);
}

std::vector<LineToken> tokensIn(const DocumentView& document, std::size_t file, std::size_t line) {
    std::vector<LineToken> tokens =
        lineTokens(textOf(document, file).lineBytes(line), document.analysis.extended, file == 0 && line == 0);
    if (document.analysis.extended) markMacros(tokens, document.analysis);
    return tokens;
}

MacroUnderCursor macroAt(const DocumentView& document, Position position) {
    const Place place = placeOf(document, position);
    const std::vector<LineToken> tokens = tokensOf(document, place.line);
    const LineToken* token = tokenAt(tokens, place.column);
    MacroUnderCursor found;
    if (token == nullptr || (token->kind != TokenKind::MacroDefinition && token->kind != TokenKind::MacroCall))
        return found;
    // Can still be null when the analysis knows no such macro; line and token are filled in
    // regardless.
    found.macro = findMacro(document.analysis, token->text);
    found.line = place.line;
    found.token = *token;
    return found;
}

std::vector<LineToken> tokensNamingMacro(const DocumentView& document, std::size_t file, std::size_t line,
                                         const MacroFacts& macro) {
    std::vector<LineToken> naming;
    // Only the token's side is made canonical, so macro.name must already be in that form.
    for (LineToken& token : tokensIn(document, file, line))
        if ((token.kind == TokenKind::MacroDefinition || token.kind == TokenKind::MacroCall) &&
            extended::canonicalName(token.text) == macro.name)
            naming.push_back(std::move(token));
    return naming;
}

LabelUnderCursor labelAt(const DocumentView& document, Position position) {
    const Place place = placeOf(document, position);
    const std::vector<LineToken> tokens = tokensOf(document, place.line);
    const LineToken* token = tokenAt(tokens, place.column);
    LabelUnderCursor found;
    // In the extended language tokensOf has already marked macro names, so the name on a MACRO
    // line is not taken for a label.
    if (token == nullptr || (token->kind != TokenKind::LabelDefinition && token->kind != TokenKind::Name)) return found;
    found.label = findLabel(document.analysis, token->text);
    found.line = place.line;
    found.token = *token;
    return found;
}

namespace {

// The names of the extended language's operands that the classic split
// does not cut (`<ONE,TWO>`, statements behind `!`): each whole name
// outside quotes and the comment that spells `name` and is none of the
// line's other tokens.
std::vector<LineToken> namesSpelled(std::string_view bytes, const std::vector<LineToken>& tokens,
                                    const std::string& name) {
    std::vector<LineToken> naming;
    bool quoted = false;
    // Looking for TWO in `<ONE,TWO>`, the scan steps over `<`, passes ONE at [1, 4) and reports
    // TWO with start 5 and length 3.
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        // A doubled quote inside a string flips the flag twice, so the string goes on.
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == ';') break;
        const bool starts =
            !quoted && extended::isNameStart(c) && (at == 0 || !extended::isNameCharacter(bytes[at - 1]));
        if (!starts) {
            ++at;
            continue;
        }
        const std::size_t end = extended::nameEnd(bytes, at);
        // Name tokens do not rule a spelling out, so a name the classic cut did find is still
        // reported, and only once.
        const bool other = std::any_of(tokens.begin(), tokens.end(), [&](const LineToken& token) {
            return token.kind != TokenKind::Name && token.start < end && at < token.end();
        });
        if (!other && extended::canonicalName(bytes.substr(at, end - at)) == extended::canonicalName(name))
            naming.push_back({TokenKind::Name, at, end - at, name});
        at = end;
    }
    return naming;
}

}  // namespace

std::vector<LineToken> tokensNaming(const DocumentView& document, std::size_t file, std::size_t line,
                                    const std::string& name, TokenKind kind) {
    const std::string_view bytes = textOf(document, file).lineBytes(line);
    // Macros are not marked here, unlike in tokensIn, so kinds are compared as lineTokens gave
    // them.
    std::vector<LineToken> tokens = lineTokens(bytes);
    if (document.analysis.extended && kind == TokenKind::Name) return namesSpelled(bytes, tokens, name);
    std::vector<LineToken> naming;
    for (LineToken& token : tokens)
        if (token.kind == kind && token.text == name) naming.push_back(std::move(token));
    return naming;
}

std::string valueText(float value) {
    std::string text = hex4(value);
    // A number must begin with a digit in Intel syntax, so FF00 is shown as 0FF00H.
    if (text[0] > '9') text.insert(0, "0");
    text += "H (";
    char digits[64];
    char* end = digits;
    // The bound keeps the integer cast in range. Whole values go this way because the shortest
    // float form of 100000 would be 1e+05; fractions, infinities and NaN take the other branch.
    if (std::isfinite(value) && std::fabs(value) < 1e9f && std::trunc(value) == value) {
        end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value)).ptr;
    } else {
        end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    }
    text.append(digits, end);
    return text + ")";
}

}  // namespace pellux::lsp
