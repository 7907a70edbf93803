// Completion: mnemonics and directives where a mnemonic goes, registers
// and labels in the operands.
#include "encoding/opcode_table.h"
#include "lsp/features.h"
#include "lsp/mnemonic_facts.h"
#include "lsp/view_helpers.h"

namespace pellux::lsp {

namespace {

constexpr int kFunction = 3, kVariable = 6, kKeyword = 14, kEnumMember = 20;

// A macro whose first definition comes before the line (0-based) of the
// view, or in a file it reads.
bool definedAbove(const DocumentView& document, const MacroFacts& macro, std::size_t line) {
    // The caller must have ruled out an empty definitions list, since front() needs an element;
    // only this first definition counts.
    const SourceLine at = macro.definitions.front();
    return at.file != document.file || at.line <= line;
}

bool inOperands(const std::vector<LineToken>& tokens, std::size_t column) {
    for (const LineToken& token : tokens) {
        const bool mnemonic = token.kind == TokenKind::Instruction || token.kind == TokenKind::Directive ||
                              token.kind == TokenKind::UnknownMnemonic;
        // The comparison is strict: a cursor right at the token's end is still typing the mnemonic
        // and gets mnemonics. An unknown mnemonic counts too, so operands are completed after a
        // word the table lacks.
        if (mnemonic && token.end() < column) return true;
    }
    return false;
}

}  // namespace

Json completionAt(const DocumentView& document, Position position) {
    const Place place = placeOf(document, position);
    // The tokens come from the source bytes, one per character, so their columns compare directly
    // with place.column.
    const std::vector<LineToken> tokens = lineTokens(document.text.lineBytes(place.line));
    Json items = Json::array();
    if (inOperands(tokens, place.column)) {
        for (const std::string_view name : {"A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW"})
            items.push_back({{"label", name}, {"kind", kEnumMember}, {"detail", "register"}});
        for (const LabelFacts& label : document.analysis.labels)
            items.push_back({{"label", glyphsOf(label.name)}, {"kind", kVariable}, {"detail", valueText(label.value)}});
    } else {
        for (const Opcode& opcode : kOpcodes) {
            const bool directive = opcode.instructionClass == InstructionClass::Directive;
            const MnemonicFacts* facts = findMnemonicFacts(opcode.mnemonic);
            std::string detail = directive ? std::string(directiveSummary(opcode.mnemonic)) : operandForms(opcode);
            if (facts) detail += ": " + std::string(facts->summary);
            items.push_back({{"label", opcode.mnemonic}, {"kind", kKeyword}, {"detail", detail}});
        }
        for (const MacroFacts& macro : document.analysis.macros) {
            // The empty test has to come first, because definedAbove reads the first definition.
            if (macro.definitions.empty() || !definedAbove(document, macro, place.line)) continue;
            std::string detail = "MACRO";
            for (std::size_t index = 0; index < macro.parameters.size(); ++index) {
                // A macro with parameters X and Y shows as "MACRO X,Y"; one without shows as plain
                // "MACRO".
                detail += index == 0 ? ' ' : ',';
                detail += macro.parameters[index];
            }
            items.push_back({{"label", glyphsOf(macro.name)}, {"kind", kFunction}, {"detail", glyphsOf(detail)}});
        }
    }
    // The list is complete, so the client may narrow it by itself as the user types on.
    return Json{{"isIncomplete", false}, {"items", items}};
}

}  // namespace pellux::lsp
