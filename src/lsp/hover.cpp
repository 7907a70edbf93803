// What the hover tells of a label, a mnemonic or a statement.
#include <string>

#include "encoding/opcode_table.h"
#include "lsp/features.h"
#include "lsp/mnemonic_facts.h"
#include "lsp/view_helpers.h"
#include "output/text_forms.h"

namespace pellux::lsp {

namespace {

// A label defined in another file than the one in view names that file.
std::string labelText(const DocumentView& document, const LabelFacts& label) {
    std::string text = glyphsOf(label.name) + " = " + valueText(label.value);
    // A label without a recorded definition shows just its value and uses. Of several definitions
    // the first is named and the others counted, so three give "(and 2 more)".
    if (!label.definitions.empty()) {
        const SourceLine at = label.definitions.front();
        text += "\ndefined on line " + std::to_string(at.line);
        // The index is checked against the file table before the name is looked up; one outside it
        // leaves the line number standing alone.
        if (at.file != document.file && at.file < document.analysis.files.size())
            text += " of " + fileNameOf(document, at.file);
    }
    if (label.definitions.size() > 1) text += " (and " + std::to_string(label.definitions.size() - 1) + " more)";
    if (label.uses.empty()) {
        text += "\nnot used";
    } else {
        text += "\nused on " + std::to_string(label.uses.size()) + (label.uses.size() == 1 ? " line" : " lines");
    }
    return text;
}

// A macro's MACRO line, its parameters and its calls.
std::string macroText(const DocumentView& document, const MacroFacts& macro, std::string_view written) {
    // The name is shown as the source spells it, not in its folded form.
    std::string text = glyphsOf(std::string(written)) + " MACRO";
    for (std::size_t index = 0; index < macro.parameters.size(); ++index) {
        // A space sets off the first parameter and commas the later ones, as in "SWAP MACRO p,q".
        text += index == 0 ? ' ' : ',';
        text += glyphsOf(macro.parameters[index]);
    }
    const SourceLine at = macro.definitions.front();
    text += "\ndefined on line " + std::to_string(at.line);
    if (at.file != document.file && at.file < document.analysis.files.size())
        text += " of " + fileNameOf(document, at.file);
    if (const std::size_t more = macro.definitions.size() - 1; more > 0) {
        text += " (and ";
        text += std::to_string(more);
        text += " more)";
    }
    if (macro.calls.empty()) {
        text += "\nnot called";
    } else {
        text += "\ncalled on " + std::to_string(macro.calls.size()) + (macro.calls.size() == 1 ? " line" : " lines");
    }
    return text;
}

// A number has to start with a digit or it would read as a name, so C300 is shown as 0C300H while
// 1F00 becomes plain 1F00H.
std::string addressText(float address) {
    std::string text = hex4(address);
    if (text[0] > '9') text.insert(0, "0");
    return text + "H";
}

// The statement of a line as the listing gives it; empty for a line that
// shows none.
std::string statementText(const LineFacts& facts) {
    // Three modes return from inside the switch; AddressAndBytes alone goes on to the byte list
    // below it.
    switch (facts.mode) {
    case ListingMode::SourceOnly: return {};
    case ListingMode::ValueLine: return "value " + valueText(facts.value);
    case ListingMode::AddressOnly: {
        std::string text = "address " + addressText(facts.address);
        if (facts.count > 0) text += ", " + std::to_string(facts.count) + " bytes reserved";
        return text;
    }
    case ListingMode::AddressAndBytes: break;
    }
    std::string text = "address " + addressText(facts.address) + ":";
    for (const std::uint8_t byte : facts.bytes) text += " " + hex2(byte);
    // The facts may hold fewer bytes than the statement made. Three held out of ten are listed,
    // followed by dots and "(10 bytes)".
    if (facts.byteCount > facts.bytes.size()) text += " ...";
    text += " (" + std::to_string(facts.byteCount) + (facts.byteCount == 1 ? " byte)" : " bytes)");
    return text;
}

// An opcode without an entry in the facts table still gets its operand and byte forms, but no
// summary, states or flags.
std::string instructionText(const Opcode& opcode) {
    const MnemonicFacts* facts = findMnemonicFacts(opcode.mnemonic);
    std::string text = operandForms(opcode);
    if (facts) text += ": " + std::string(facts->summary);
    text += "\nbytes: " + byteForms(opcode) + " (" + std::to_string(opcode.length) +
            (opcode.length == 1 ? " byte)" : " bytes)");
    if (facts) {
        // An empty 8080 entry marks an instruction that only the 8085 has.
        text += "\nstates: 8080 " +
                (facts->states8080.empty() ? std::string("none (8085 only)") : std::string(facts->states8080));
        text += ", 8085 " + std::string(facts->states8085);
        text += "\nflags: " + std::string(facts->flags);
    }
    return text;
}

}  // namespace

// Picks the text by the kind of the token under the cursor and falls back to the line's own
// statement when that gives nothing, as for a comment, a number or an unknown name. With neither,
// the answer is a JSON null.
Json hoverAt(const DocumentView& document, Position position) {
    const Place place = placeOf(document, position);
    const std::vector<LineToken> tokens = tokensOf(document, place.line);
    const LineToken* token = tokenAt(tokens, place.column);
    // Lines in the facts count from one, those of a place from zero, hence the + 1. Lines without
    // facts leave the statement empty.
    const LineFacts* facts = lineFacts(document.analysis, {document.file, place.line + 1});
    const std::string statement = facts ? statementText(*facts) : std::string();

    std::string text;
    if (token && (token->kind == TokenKind::MacroDefinition || token->kind == TokenKind::MacroCall)) {
        if (const MacroFacts* macro = findMacro(document.analysis, token->text)) {
            // The token's text is folded to upper case, so the spelling is cut from the raw line,
            // whose columns start and length count.
            const std::string_view written = document.text.lineBytes(place.line).substr(token->start, token->length);
            text = macroText(document, *macro, written);
            // The call's own expansion: what it assembled to.
            if (token->kind == TokenKind::MacroCall && !statement.empty()) text += "\n\nhere: " + statement;
        }
    } else if (token && (token->kind == TokenKind::LabelDefinition || token->kind == TokenKind::Name)) {
        if (const LabelFacts* label = findLabel(document.analysis, token->text)) text = labelText(document, *label);
    } else if (token && (token->kind == TokenKind::Instruction || token->kind == TokenKind::Directive)) {
        // The table entry is dereferenced for instructions only, a kind lineTokens gives just to
        // mnemonics that findOpcode knows. Directives take the other branch and need no entry.
        const Opcode* opcode = findOpcode(token->text);
        text =
            token->kind == TokenKind::Directive ? std::string(directiveSummary(token->text)) : instructionText(*opcode);
        // An unknown directive has an empty summary; text then stays empty, and the fallback shows
        // the statement without the "here:".
        if (!statement.empty() && !text.empty()) text += "\n\nhere: " + statement;
    } else if (token && token->kind == TokenKind::Register) {
        text = "register " + token->text;
    }
    if (text.empty()) text = statement;
    if (text.empty()) return nullptr;
    Json hover{{"contents", {{"kind", "plaintext"}, {"value", text}}}};
    // Between tokens the statement is still shown, but there is no range for the editor to
    // highlight.
    if (token) hover["range"] = rangeOf(document, place.line, *token);
    return hover;
}

}  // namespace pellux::lsp
