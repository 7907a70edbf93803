/*
 * Cuts a raw source line into tokens whose columns fit the text in the editor. The line is first
 * expanded as the assembler would see it, then split by the assembler's own splitStatement and
 * scanToken, and Cutter maps each resulting view back to raw columns. Control lines of the
 * extended language bypass all this and are cut directly from the raw text. The tokens come out in
 * column order, and tokenAt searches them for the one at a cursor.
 */
#include "lsp/line_tokens.h"

#include <array>
#include <cctype>

#include "core/current_line.h"
#include "core/fault_reporter.h"
#include "encoding/opcode_table.h"
#include "source/statement_fields.h"

namespace pellux::lsp {

namespace {

// The split's faults are the run's business, not the editor's.
class IgnoredFaults final : public FaultReporter {
public:
    // splitStatement needs a reporter; this one swallows what it is told, so cutting a half-typed
    // line reports nothing.
    bool showsFaults() const override { return false; }
    void reportErrorIn(std::string_view, std::string_view) override {}
};

// The line as the source reader gives it (tabs to the next multiple of
// eight, NULs dropped), with the raw column of each expanded one.
struct ExpandedLine {
    std::string text;
    std::vector<std::size_t> rawColumn;  // one more entry than text: its end
};

ExpandedLine expand(std::string_view raw) {
    ExpandedLine line;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A NUL gets no entry, so the raw columns skip over it and later tokens still land where
        // the editor shows them.
        if (c == '\0') continue;
        if (c == '\x1A') break;  // nothing from here on is source text
        // After two characters a tab is 8 - 2 = 6 blanks wide, at a multiple of eight it is 8. All
        // its blanks map to the tab's one raw column.
        const std::size_t width = c == '\t' ? 8 - line.text.size() % 8 : 1;
        line.text.append(width, c == '\t' ? ' ' : c);
        line.rawColumn.insert(line.rawColumn.end(), width, i);
    }
    line.rawColumn.push_back(raw.size());
    return line;
}

bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '@'; }
bool startsAsNumber(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

// Views given to add must point into the text set with setBase, because their offset is found by
// subtracting pointers. That text must also match the expanded line column for column.
class Cutter {
public:
    Cutter(const ExpandedLine& line, std::vector<LineToken>& tokens) : line_(line), tokens_(tokens) {}

    // A view of the (folded) expanded text as a token.
    void add(TokenKind kind, std::string_view view) {
        if (view.empty()) return;
        const auto from = static_cast<std::size_t>(view.data() - base_);
        const std::size_t start = line_.rawColumn[from];
        // The length is the distance between raw columns, not the size of the view. In a tab
        // followed by MOV, the word stands at 8 to 10 in the expanded text; entries 8 and 11 are 1
        // and 4, so it starts at 1 with length 3.
        tokens_.push_back({kind, start, line_.rawColumn[from + view.size()] - start, std::string(view)});
    }
    void setBase(const char* base) { base_ = base; }

    // Registers are tested before names, so A is a register wherever it stands as a whole term.
    // Empty terms, such as the left side of "-1", make no token.
    void addTerm(std::string_view term) {
        if (term.empty()) return;
        TokenKind kind = TokenKind::Name;
        if (term.front() == '\'') {
            kind = TokenKind::Text;
        } else if (isRegisterName(term)) {
            kind = TokenKind::Register;
        } else if (term == "$" || startsAsNumber(term.front())) {
            kind = TokenKind::Number;
        }
        add(kind, term);
    }

    // An operand token as evaluateOperand reads it: a text, or one term,
    // or two terms around the first operator.
    void addOperand(std::string_view operand) {
        // A closing apostrophe at index 2 means a single quoted character, which may be a term of
        // an expression. 'AB' is a text as a whole, while 'A'+1 goes on to the search for an
        // operator.
        if (operand.front() == '\'' && operand.size() > 3 && operand[2] != '\'') {
            add(TokenKind::Text, operand);
            return;
        }
        // Starting at 3 steps over a quoted character, so the plus in '+' is not taken for an
        // operator. The search stops at the first operator: X+-1 gives X, + and the number -1.
        for (std::size_t i = operand.front() == '\'' ? 3 : 0; i < operand.size(); ++i) {
            if (!isOperator(operand[i])) continue;
            addTerm(operand.substr(0, i));
            add(TokenKind::Operator, operand.substr(i, 1));
            addTerm(operand.substr(i + 1));
            return;
        }
        addTerm(operand);
    }

private:
    const ExpandedLine& line_;
    std::vector<LineToken>& tokens_;
    const char* base_ = nullptr;
};

}  // namespace

// The comparison is exact, so names must already be folded to upper case.
bool isRegisterName(std::string_view name) {
    static constexpr std::array<std::string_view, 10> kNames = {"A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW"};
    for (std::string_view known : kNames)
        if (name == known) return true;
    return false;
}

std::vector<LineToken> lineTokens(std::string_view rawLine) {
    const ExpandedLine expanded = expand(rawLine);
    std::vector<LineToken> tokens;
    if (expanded.text.empty()) return tokens;
    Cutter cutter(expanded, tokens);

    CurrentLine line;
    line.sourceLine = expanded.text;
    IgnoredFaults faults;
    splitStatement(line, faults);
    // The fields are views of line.sourceLine, not of expanded.text, so the base is taken from
    // there, and only after the split has run.
    cutter.setBase(line.sourceLine.data());
    cutter.add(TokenKind::LabelDefinition, line.labelField);
    if (!line.mnemonicField.empty()) {
        const Opcode* opcode = findOpcode(line.mnemonicField);
        const TokenKind kind = opcode == nullptr                                         ? TokenKind::UnknownMnemonic
                               : opcode->instructionClass == InstructionClass::Directive ? TokenKind::Directive
                                                                                         : TokenKind::Instruction;
        cutter.add(kind, line.mnemonicField);
        line.scanStart = line.operandListStart;
        if (line.mnemonicField == "TITLE") {
            // The rest of the statement part is the subtitle.
            const auto from = static_cast<std::size_t>(line.operandListStart - 1);
            const auto end = static_cast<std::size_t>(line.statementEnd);
            std::string_view rest = std::string_view(line.sourceLine).substr(0, end);
            rest = from < rest.size() ? rest.substr(from) : std::string_view();
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
            cutter.add(TokenKind::Text, rest);
        } else {
            while (scanToken(line)) cutter.addOperand(line.token);
        }
    }
    // The comment: from the first semicolon, wherever it stands.
    if (const std::size_t semicolon = line.sourceLine.find(';'); semicolon != std::string::npos)
        cutter.add(TokenKind::Comment, std::string_view(line.sourceLine).substr(semicolon));
    return tokens;
}

// The classic language uses the common cut and at most renames its first token. In the extended
// language only lines with $ in column 1 are cut here.
std::vector<LineToken> lineTokens(std::string_view rawLine, bool extended, bool firstLine) {
    if (!extended) {
        std::vector<LineToken> tokens = lineTokens(rawLine);
        if (firstLine && !tokens.empty() && tokens.front().kind == TokenKind::LabelDefinition &&
            tokens.front().text == "$CREF")
            tokens.front().kind = TokenKind::Control;
        return tokens;
    }
    if (rawLine.empty() || rawLine.front() != '$') return lineTokens(rawLine);
    // The word, what follows it (a name or text in parentheses) and the
    // comment from the first semicolon outside apostrophes.
    std::vector<LineToken> tokens;
    std::size_t comment = rawLine.size();
    // Each apostrophe flips the state, so a doubled one inside a text leaves it unchanged. In
    // $INCLUDE 'A;B' ;x the comment begins at the second semicolon.
    for (std::size_t i = 0, quoted = 0; i < rawLine.size(); ++i) {
        if (rawLine[i] == '\'') quoted ^= 1;
        if (rawLine[i] == ';' && quoted == 0) {
            comment = i;
            break;
        }
    }
    // The scan starts behind the $, which is part of the word; a lone $ still gives a Control
    // token of length 1.
    std::size_t word = 1;
    while (word < comment && (std::isalnum(static_cast<unsigned char>(rawLine[word])) != 0 || rawLine[word] == '_'))
        ++word;
    // Only the word is folded; the text and the comment keep their case. All indexes are raw
    // columns already and need no mapping.
    std::string folded(rawLine.substr(0, word));
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    tokens.push_back({TokenKind::Control, 0, word, folded});
    std::size_t start = word, end = comment;
    while (start < end && (rawLine[start] == ' ' || rawLine[start] == '\t')) ++start;
    while (end > start && (rawLine[end - 1] == ' ' || rawLine[end - 1] == '\t')) --end;
    if (end > start)
        tokens.push_back({TokenKind::Text, start, end - start, std::string(rawLine.substr(start, end - start))});
    if (comment < rawLine.size())
        tokens.push_back({TokenKind::Comment, comment, rawLine.size() - comment, std::string(rawLine.substr(comment))});
    return tokens;
}

// A token holding the column wins over one that ends there: in X+1, column 1 gives the operator,
// not X. At the end of a line the last token is still found, which suits a cursor just behind a
// word.
const LineToken* tokenAt(const std::vector<LineToken>& tokens, std::size_t column) {
    const LineToken* ending = nullptr;
    for (const LineToken& token : tokens) {
        if (column >= token.start && column < token.end()) return &token;
        if (token.end() == column) ending = &token;
    }
    return ending;
}

}  // namespace pellux::lsp
