// Diagnostics, definitions, references, symbols and renames of labels.
#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "extended/words.h"

#include "lsp/features.h"
#include "lsp/view_helpers.h"

namespace pellux::lsp {

namespace {

// The statement of a line of a file: first token to the last one before
// the comment; the whole line when it holds none.
Json statementRange(const DocumentView& document, std::size_t file, std::size_t line) {
    // Offsets from here on count bytes of this one line; rangeIn is given them together with the
    // file, since the line may belong to an included file and not to the view's.
    const std::string_view bytes = textOf(document, file).lineBytes(line);
    const std::vector<LineToken> tokens = lineTokens(bytes);
    std::size_t start = 0, end = 0;
    bool found = false;
    // The first token that is not a comment fixes the start and each later one moves the end. For
    // "LOOP: MVI A,5 ; count" the range runs from byte 0 to byte 13, just after the 5, so the
    // blank and the comment are not underlined.
    for (const LineToken& token : tokens) {
        if (token.kind == TokenKind::Comment) continue;
        if (!found) start = token.start;
        end = token.end();
        found = true;
    }
    // The start is still 0 here. An empty line gives an empty range at its beginning.
    if (!found) end = bytes.size();
    return rangeIn(document, file, line, start, end);
}

// A line of a file of the analysis (counted from 1) as a line of its text.
std::size_t lineIn(const DocumentView& document, std::size_t file, std::uint64_t physicalLine) {
    // Relies on a text having at least one line; with a count of 0 the subtraction would wrap
    // round.
    const std::size_t last = textOf(document, file).lineCount() - 1;
    return physicalLine == 0 ? 0 : std::min(static_cast<std::size_t>(physicalLine - 1), last);
}

// Every definition of the label, then every use, as (file, line, token).
struct Occurrence {
    // Index into the files of the analysis, where 0 is the document the assembly started from.
    std::size_t file;
    // Counted from 0, unlike the line of a SourceLine, which starts at 1.
    std::size_t line;
    LineToken token;
};
// A label given to a macro as an argument is used where the expansion
// puts it, and spelled on the call: the calls count as uses (those in the
// bodies of other macros too), each line once.
std::vector<Occurrence> occurrencesOf(const DocumentView& document, const LabelFacts& label, bool definitions) {
    // The result keeps the order of collection: definitions, then uses, then macro calls. A line
    // may give several entries, one for each token that names the label.
    std::vector<Occurrence> found;
    // Lines already searched for uses, by file and line. One line can be listed as a use and again
    // as a macro call, and searching it twice would return each of its tokens twice, which in a
    // rename means two edits over the same range.
    std::set<std::pair<std::size_t, std::uint64_t>> usesSeen;
    const auto collect = [&](const std::vector<SourceLine>& lines, TokenKind kind) {
        for (const SourceLine at : lines) {
            // Without this test the subtraction below would wrap round for a place that has no
            // line.
            if (at.line == 0) continue;
            // Definition lines are not recorded, so in "X: DW X" the line is searched once for the
            // definition and once more for the use.
            if (kind == TokenKind::Name && !usesSeen.emplace(at.file, at.line).second) continue;
            const auto line = static_cast<std::size_t>(at.line - 1);
            for (LineToken& token : tokensNaming(document, at.file, line, label.name, kind))
                found.push_back({at.file, line, std::move(token)});
        }
    };
    if (definitions) collect(label.definitions, TokenKind::LabelDefinition);
    collect(label.uses, TokenKind::Name);
    // The calls of every macro are searched, not just those that received the label, because the
    // argument is looked for in the text of the call. A call that does not spell the label adds
    // nothing.
    for (const MacroFacts& macro : document.analysis.macros) collect(macro.calls, TokenKind::Name);
    return found;
}

// Every MACRO line of the macro, then every call, as (file, line, token).
std::vector<Occurrence> occurrencesOf(const DocumentView& document, const MacroFacts& macro, bool definitions) {
    std::vector<Occurrence> found;
    const auto collect = [&](const std::vector<SourceLine>& lines) {
        for (const SourceLine at : lines) {
            // A place with no line or with a file outside the analysis is passed over, as it could
            // not be turned into a line of text.
            if (at.line == 0 || at.file >= document.analysis.files.size()) continue;
            const auto line = static_cast<std::size_t>(at.line - 1);
            for (LineToken& token : tokensNamingMacro(document, at.file, line, macro))
                found.push_back({at.file, line, std::move(token)});
        }
    };
    if (definitions) collect(macro.definitions);
    collect(macro.calls);
    return found;
}

// Joined by commas with no blanks, so two parameters read "X,Y"; empty when the macro takes none.
std::string parameterList(const MacroFacts& macro) {
    std::string list;
    for (const std::string& parameter : macro.parameters) {
        if (!list.empty()) list += ',';
        list += parameter;
    }
    return list;
}

// The defining mnemonic of a label's first line, for its kind of symbol.
int symbolKindOf(const DocumentView& document, const LabelFacts& label) {
    // Values of SymbolKind in the Language Server Protocol; the client picks its icon by them.
    constexpr int kFunction = 12, kVariable = 13, kConstant = 14;
    if (label.definitions.empty()) return kFunction;
    const SourceLine at = label.definitions.front();
    // Walks the tokens of the first definition's line. "MAX EQU 10" gives a constant and "BUF: DS
    // 80" a variable; "LOOP: MVI A,5" has no directive and falls through to a function.
    for (const LineToken& token : lineTokens(textOf(document, at.file).lineBytes(at.line - 1))) {
        // Other tokens do not decide. A directive that is none of the four below does not end the
        // search either.
        if (token.kind != TokenKind::Directive) continue;
        if (token.text == "EQU") return kConstant;
        if (token.text == "DB" || token.text == "DW" || token.text == "DS") return kVariable;
    }
    return kFunction;
}

// Where a diagnostic is shown in the view: on its own line when its file is
// the view's; on the INCLUDE line that leads to it when its file is not
// open in the editor and the INCLUDE is the view's (or leads there from
// another file not open).
struct Shown {
    // When this is false the diagnostic belongs to another view and the line below has no meaning.
    bool here = false;
    std::size_t line = 0;  // of the view's text
    bool moved = false;    // to an INCLUDE line
};
Shown placeOfDiagnostic(const DocumentView& document, std::size_t file, std::uint64_t physicalLine) {
    // File 0 counts as open because the assembly began with it, and the view's own file because it
    // is being looked at. An index past the view's list counts as not open.
    const auto open = [&](std::size_t at) {
        return at == 0 || at == document.file || (at < document.files.size() && document.files[at].open);
    };
    Shown shown;
    const std::size_t files = document.analysis.files.size();
    // The count of steps bounds the climb by the number of files, so a chain of INCLUDEs that came
    // back on itself could not hold it here for ever.
    for (std::size_t steps = 0; !open(file) && file < files && steps < files; ++steps) {
        const SourceLine site = document.analysis.files[file].includedAt;
        file = site.file;
        physicalLine = site.line;
        shown.moved = true;
    }
    shown.here = file == document.file;
    shown.line = lineIn(document, document.file, physicalLine);
    return shown;
}

// Characters that cannot stand inside a label. "$" is not among them: refusalOfName turns down a
// lone "$" but lets it pass as part of a longer name.
bool isSeparatorOrOperator(char c) {
    return c == ' ' || c == ',' || c == ';' || c == '\'' || c == ':' || c == '+' || c == '-' || c == '*' || c == '/' ||
           c == '@';
}

// Why a new name cannot stand for the label, or empty when it can.
std::string refusalOfName(const DocumentView& document, const LabelFacts& label, const std::string& newName) {
    if (newName.empty()) return "a label needs a name";
    const DocumentText asSource(newName);
    if (asSource.lineCount() != 1) return "a label is one line";
    // The name as the bytes of the source. Comparing how many "?" each side holds tells a typed
    // one from a substitute: "A?" counts 1 and 1 and passes, while a character without a byte
    // gives 1 against 0.
    const std::string& bytes = asSource.bytes();
    // A character without a byte of its own became a '?'.
    if (std::count(bytes.begin(), bytes.end(), '?') != std::count(newName.begin(), newName.end(), '?'))
        return "'" + newName + "' holds a character the source cannot hold";
    std::string folded;
    for (const char c : bytes) {
        // A plain char may be signed, and a byte of 0x80 or more would then be negative and be
        // refused below as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte == 0x7F || isSeparatorOrOperator(c))
            return "'" + newName + "' holds a character that ends a label";
        // Just a to z are raised to capitals; other bytes stay as they are. The folded form is
        // what the register, label and macro lookups below compare.
        folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    const char first = folded[0];
    if ((first >= '0' && first <= '9')) return "a label cannot begin with a digit";
    if (folded == "$") return "$ is the location counter";
    if (isRegisterName(folded)) return folded + " is a register";
    // The label may keep its own name, so a rename that changes nothing but the case, "loop" to
    // "Loop", is accepted.
    if (folded != label.name && findLabel(document.analysis, folded) != nullptr)
        return glyphsOf(folded) + " is already a label";
    // Macros count as a clash in the extended language alone.
    if (document.analysis.extended && findMacro(document.analysis, folded) != nullptr)
        return glyphsOf(folded) + " is already a macro";
    return {};
}

// Why a new name cannot stand for the macro, or empty when it can.
std::string refusalOfMacroName(const DocumentView& document, const MacroFacts& macro, const std::string& newName) {
    // A macro's name follows the rules of the extended language, so its own test of a name and its
    // canonical form are used here instead of the checks by byte that labels get.
    if (!extended::isName(newName)) return "'" + newName + "' is not a name";
    const std::string canonical = extended::canonicalName(newName);
    // MACRO is compared on its own beside the reserved words and the registers.
    if (extended::isReservedWord(canonical) || extended::registerValue(canonical) ||
        extended::canonicalName("MACRO") == canonical)
        return canonical + " is a reserved word";
    // As with labels, the macro's own name in another spelling is no clash.
    if (canonical != macro.name && findMacro(document.analysis, canonical) != nullptr)
        return canonical + " is already a macro";
    if (findLabel(document.analysis, canonical) != nullptr) return canonical + " is already a label";
    return {};
}

// The edits of a rename: newName over each occurrence, by file.
Json renameEdits(const DocumentView& document, const std::vector<Occurrence>& occurrences, const std::string& newName) {
    // The edits are grouped by the URI of their file. Each range refers to the text before the
    // rename, as the protocol wants it, so an edit need not allow for the change in length made by
    // another on the same line. The new name goes in as typed, not folded.
    Json changes = Json::object();
    for (const Occurrence& occurrence : occurrences) {
        // Asking for a URI the first time creates a null entry, which the next line makes an
        // array; later occurrences in that file add to the same one.
        Json& edits = changes[uriOf(document, occurrence.file)];
        if (edits.is_null()) edits = Json::array();
        edits.push_back({{"range", rangeIn(document, occurrence.file, occurrence.line, occurrence.token.start,
                                           occurrence.token.end())},
                         {"newText", newName}});
    }
    // With no occurrence the answer still names the view's document, with an empty list of edits,
    // rather than being an object with nothing in it.
    if (changes.empty()) changes[document.uri] = Json::array();
    return Json{{"changes", changes}};
}

Json renameMacro(const DocumentView& document, const MacroFacts& macro, const std::string& newName,
                 std::optional<RequestRefused>& refused) {
    constexpr int kRequestFailed = -32803;
    // A refusal travels through the refused parameter. The null returned with it is no answer: the
    // caller must look at refused first.
    if (const std::string why = refusalOfMacroName(document, macro, newName); !why.empty()) {
        refused = RequestRefused{kRequestFailed, "cannot rename " + glyphsOf(macro.name) + ": " + why};
        return nullptr;
    }
    return renameEdits(document, occurrencesOf(document, macro, true), newName);
}

}  // namespace

// The analysis holds the diagnostics of all the files of an assembly. Each is placed first, and
// those that land in another view are left out, so that two open files do not both show the same
// one.
Json diagnosticsOf(const DocumentView& document) {
    Json list = Json::array();
    for (const Diagnostic& diagnostic : document.analysis.diagnostics) {
        const Shown shown = placeOfDiagnostic(document, diagnostic.file, diagnostic.physicalLine);
        if (!shown.here) continue;
        const std::size_t line = shown.line;
        Json range;
        // The columns belong to the diagnostic's own line. Once it has moved to an INCLUDE line
        // they would mark unrelated text, so the whole statement is marked instead.
        if (diagnostic.columns && !shown.moved) {
            // The columns are held to the length of the line: with a line of 8 bytes, columns 6 to
            // 12 become 6 to 8.
            const std::size_t length = document.text.lineBytes(line).size();
            range = rangeOf(document, line, std::min<std::size_t>(diagnostic.columns->first, length),
                            std::min<std::size_t>(diagnostic.columns->end, length));
        } else {
            range = statementRange(document, document.file, line);
        }
        std::string message = diagnostic.message;
        Json related = Json::array();
        if (shown.moved) {
            // On the INCLUDE line: the file and line it belongs to, which
            // the related location leads to.
            const SourceFileFacts& file = document.analysis.files[diagnostic.file];
            message = file.shownName;
            message += " line " + std::to_string(diagnostic.physicalLine) + ": ";
            message += diagnostic.message;
            related.push_back(
                {{"location",
                  {{"uri", uriOf(document, diagnostic.file)},
                   {"range", statementRange(document, diagnostic.file,
                                            lineIn(document, diagnostic.file, diagnostic.physicalLine))}}},
                 {"message", "the line it is on"}});
        }
        // The severity is sent as the number of the enumerator, so those numbers have to agree
        // with DiagnosticSeverity in the protocol.
        Json item{{"range", std::move(range)},
                  {"severity", static_cast<int>(diagnostic.severity)},
                  {"source", "pellux"},
                  {"message", std::move(message)}};
        if (!diagnostic.code.empty()) item["code"] = diagnostic.code;
        // These follow the location added for a moved diagnostic, which thus stays first in the
        // list.
        for (const RelatedLine& other : diagnostic.related)
            related.push_back(
                {{"location",
                  {{"uri", uriOf(document, other.file)},
                   {"range", statementRange(document, other.file, lineIn(document, other.file, other.physicalLine))}}},
                 {"message", other.message}});
        if (!related.empty()) item["relatedInformation"] = std::move(related);
        list.push_back(std::move(item));
    }
    return list;
}

// A macro under the cursor is taken before a label. With several definitions the first one is the
// answer, and null tells the client that there is nothing to go to.
Json definitionAt(const DocumentView& document, Position position) {
    if (const MacroUnderCursor macro = macroAt(document, position); macro.macro) {
        const SourceLine at = macro.macro->definitions.front();
        const auto line = static_cast<std::size_t>(at.line - 1);
        const std::vector<LineToken> names = tokensNamingMacro(document, at.file, line, *macro.macro);
        // The line is read again for its tokens, and the answer is null when none of them spells
        // the macro.
        if (names.empty()) return nullptr;
        return locationOf(document, at.file, line, names.front());
    }
    const LabelUnderCursor under = labelAt(document, position);
    // A label that is used but never defined has no place to go to.
    if (under.label == nullptr || under.label->definitions.empty()) return nullptr;
    const SourceLine at = under.label->definitions.front();
    const auto line = static_cast<std::size_t>(at.line - 1);
    const std::vector<LineToken> definitions =
        tokensNaming(document, at.file, line, under.label->name, TokenKind::LabelDefinition);
    if (definitions.empty()) return nullptr;
    return locationOf(document, at.file, line, definitions.front());
}

// No name under the cursor gives null. A label without uses gives an empty list when the
// declaration is not asked for.
Json referencesAt(const DocumentView& document, Position position, bool includeDeclaration) {
    if (const MacroUnderCursor macro = macroAt(document, position); macro.macro) {
        Json list = Json::array();
        for (const Occurrence& occurrence : occurrencesOf(document, *macro.macro, includeDeclaration))
            list.push_back(locationOf(document, occurrence.file, occurrence.line, occurrence.token));
        return list;
    }
    const LabelUnderCursor under = labelAt(document, position);
    if (under.label == nullptr) return nullptr;
    Json list = Json::array();
    for (const Occurrence& occurrence : occurrencesOf(document, *under.label, includeDeclaration))
        list.push_back(locationOf(document, occurrence.file, occurrence.line, occurrence.token));
    return list;
}

// The macros and labels whose first definition is in the view's file; not
// the names LOCAL makes.
Json documentSymbols(const DocumentView& document) {
    constexpr int kFunction = 12;
    Json list = Json::array();
    for (const MacroFacts& macro : document.analysis.macros) {
        if (macro.definitions.empty() || macro.definitions.front().file != document.file) continue;
        const auto line = static_cast<std::size_t>(macro.definitions.front().line - 1);
        const std::vector<LineToken> names = tokensNamingMacro(document, document.file, line, macro);
        if (names.empty()) continue;
        // The macro's name is shown as its line spells it. The range is the whole line and the
        // selection the name within it, because the protocol wants the second inside the first.
        list.push_back({{"name", glyphsOf(names.front().text)},
                        {"detail", "MACRO " + glyphsOf(parameterList(macro))},
                        {"kind", kFunction},
                        {"range", rangeOf(document, line, 0, document.text.lineBytes(line).size())},
                        {"selectionRange", rangeOf(document, line, names.front())}});
    }
    for (const LabelFacts& label : document.analysis.labels) {
        if (label.definitions.empty() || label.definitions.front().file != document.file) continue;
        // In the classic language a label of the same shape is an ordinary one and stays in the
        // list.
        if (document.analysis.extended && isLocalName(label.name)) continue;
        const auto line = static_cast<std::size_t>(label.definitions.front().line - 1);
        // The classic $CREF of line 1 is a request, not a label to list.
        if (label.definitions.size() == 1 && label.name == "$CREF" && document.file == 0 && line == 0 &&
            !document.analysis.extended)
            continue;
        const std::vector<LineToken> names =
            tokensNaming(document, document.file, line, label.name, TokenKind::LabelDefinition);
        if (names.empty()) continue;
        list.push_back({{"name", glyphsOf(label.name)},
                        {"detail", valueText(label.value)},
                        {"kind", symbolKindOf(document, label)},
                        {"range", rangeOf(document, line, 0, document.text.lineBytes(line).size())},
                        {"selectionRange", rangeOf(document, line, names.front())}});
    }
    return list;
}

// Tells whether there is something to rename and offers the spelling at the cursor as the text to
// begin with. The new name is not known yet, so the checks on it wait for renameAt.
Json prepareRenameAt(const DocumentView& document, Position position) {
    if (const MacroUnderCursor macro = macroAt(document, position); macro.macro)
        return Json{{"range", rangeOf(document, macro.line, macro.token)}, {"placeholder", glyphsOf(macro.token.text)}};
    const LabelUnderCursor under = labelAt(document, position);
    if (under.label == nullptr) return nullptr;
    return Json{{"range", rangeOf(document, under.line, under.token)}, {"placeholder", glyphsOf(under.token.text)}};
}

Json renameAt(const DocumentView& document, Position position, const std::string& newName,
              std::optional<RequestRefused>& refused) {
    constexpr int kRequestFailed = -32803;
    if (const MacroUnderCursor macro = macroAt(document, position); macro.macro)
        return renameMacro(document, *macro.macro, newName, refused);
    const LabelUnderCursor under = labelAt(document, position);
    // Unlike prepareRenameAt, which answers null here, this reports an error that the client can
    // show.
    if (under.label == nullptr) {
        refused = RequestRefused{kRequestFailed, "no label here to rename"};
        return nullptr;
    }
    if (const std::string why = refusalOfName(document, *under.label, newName); !why.empty()) {
        refused = RequestRefused{kRequestFailed, "cannot rename " + glyphsOf(under.label->name) + ": " + why};
        return nullptr;
    }
    // Every file that names the label, the included ones too.
    return renameEdits(document, occurrencesOf(document, *under.label, true), newName);
}

}  // namespace pellux::lsp
