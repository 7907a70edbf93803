#include "source/statement_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "source/statement_columns.h"

namespace pellux {

namespace {

constexpr int kStatementColumns = 80;

bool isSeparator(char c) { return c == ' ' || c == ','; }

// Column of the next apostrophe at or after column `from` anywhere in the
// line, or 0 when there is none.
int nextApostrophe(const std::string& line, int from) {
    if (from > static_cast<int>(line.size())) return 0;
    const void* hit = std::memchr(line.data() + from - 1, '\'', line.size() - static_cast<std::size_t>(from - 1));
    if (!hit) return 0;
    return static_cast<int>(static_cast<const char*>(hit) - line.data()) + 1;
}

// Columns [start, end) of a token.
struct Span {
    int start = 0;
    int end = 0;
};

// The scan of scanToken on a local column: skips the separators from
// scanStart and takes the token there; false when the statement part
// holds none.
bool nextToken(const std::string& text, int last, int& scanStart, Span& token) {
    const char* t = text.data();  // t[column - 1]
    int start = scanStart;
    // Runs of blanks (indentation, padding before a comment) eight at a time.
    while (start + 7 <= last) {
        std::uint64_t word;
        std::memcpy(&word, t + start - 1, 8);
        if (word != 0x2020202020202020ull) break;
        start += 8;
    }
    while (start <= last && isSeparator(t[start - 1])) ++start;
    scanStart = start;
    if (start > last) return false;
    int end = start;
    if (t[start - 1] == '\'') {
        const int closing = nextApostrophe(text, start + 1);
        if (closing != 0) end = closing + 1;
    }
    while (end <= last && !isSeparator(t[end - 1])) ++end;
    scanStart = end;
    token = {start, end};
    return true;
}

// nextToken with the separators read from columns.
bool nextToken(const std::string& text, const StatementColumns& columns, int last, int& scanStart, Span& token) {
    const int start = columns.firstTokenColumn(scanStart);
    scanStart = start;
    if (start > last) return false;
    int end = start;
    if (text[static_cast<std::size_t>(start - 1)] == '\'') {
        const int closing = nextApostrophe(text, start + 1);
        if (closing != 0) end = closing + 1;
    }
    end = columns.firstSeparatorColumn(end);
    scanStart = end;
    token = {start, end};
    return true;
}

std::string_view textOf(const std::string& line, Span span) {
    return std::string_view(line).substr(static_cast<std::size_t>(span.start - 1),
                                         static_cast<std::size_t>(span.end - span.start));
}

// The fault of a statement part of statementLength columns, about those
// beyond the 80; out of the way of the line's split.
[[gnu::cold]] [[gnu::noinline]] void reportTruncation(const CurrentLine& line, std::size_t statementLength,
                                                      FaultReporter& faults) {
    constexpr auto kKept = static_cast<std::size_t>(kStatementColumns);
    const std::string_view cut(line.sourceLine.data() + kKept, statementLength - kKept);
    faults.reportErrorIn(cut, "Source line truncated");
}

// The statement part: up to the first semicolon, at most 80 columns (a
// fault in pass 2 beyond that). Clears the fields; false when it is empty.
bool findStatementPart(CurrentLine& line, FaultReporter& faults) {
    line.scanStart = line.scanEnd = 1;
    line.labelField = {};
    line.mnemonicField = {};
    line.operand1Field = {};
    line.operand2Field = {};

    // A semicolon beyond column 81 makes a statement part too long either way.
    const std::size_t searched = std::min<std::size_t>(line.sourceLine.size(), kStatementColumns + 1);
    const void* semicolon = std::memchr(line.sourceLine.data(), ';', searched);
    std::size_t statementLength =
        semicolon ? static_cast<std::size_t>(static_cast<const char*>(semicolon) - line.sourceLine.data())
                  : line.sourceLine.size();
    if (statementLength > kStatementColumns) {
        reportTruncation(line, statementLength, faults);
        statementLength = kStatementColumns;
    }
    line.statementEnd = static_cast<int>(statementLength);
    return statementLength != 0;
}

// Label and mnemonic as the first scans of splitStatement leave them.
// Returns the last token found (start 0 for none); mnemonicFound tells
// whether there is a mnemonic.
Span cutLabelAndMnemonic(CurrentLine& line, const StatementColumns& columns, bool& mnemonicFound) {
    const std::string& text = line.sourceLine;
    const int last = line.statementEnd;
    Span label, mnemonic;
    const bool hasLabel = text[0] != ' ' && nextToken(text, columns, last, line.scanStart, label);
    mnemonicFound = nextToken(text, columns, last, line.scanStart, mnemonic);
    if (hasLabel) {
        std::string_view labelText = textOf(text, label);
        if (labelText.back() == ':') labelText.remove_suffix(1);
        line.labelField = labelText;
        line.scanEnd = label.end;
    }
    if (!mnemonicFound) return label;
    line.mnemonicField = textOf(text, mnemonic);
    line.scanEnd = mnemonic.end;
    line.operandListStart = line.scanStart;
    return mnemonic;
}

// The two operand fields, scanned on from behind the mnemonic.
Span cutOperands(CurrentLine& line, const StatementColumns& columns, Span lastFound) {
    std::string_view* fields[] = {&line.operand1Field, &line.operand2Field};
    for (std::string_view* field : fields) {
        Span operand;
        if (!nextToken(line.sourceLine, columns, line.statementEnd, line.scanStart, operand)) break;
        *field = textOf(line.sourceLine, operand);
        line.scanEnd = operand.end;
        lastFound = operand;
    }
    return lastFound;
}

// token holds the last token found, as after the scans of scanToken.
void keepLastToken(CurrentLine& line, Span lastFound) {
    if (lastFound.start != 0) line.token = textOf(line.sourceLine, lastFound);
}

}  // namespace

void foldToUpperCase(CurrentLine& line) {
    foldOutsideQuotes(line.sourceLine, static_cast<std::size_t>(line.statementEnd));
}

bool scanToken(CurrentLine& line) {
    Span token;
    if (!nextToken(line.sourceLine, line.statementEnd, line.scanStart, token)) return false;
    line.token = textOf(line.sourceLine, token);
    line.scanEnd = token.end;
    return true;
}

void splitStatement(CurrentLine& line, FaultReporter& faults) {
    if (!findStatementPart(line, faults)) return;
    const StatementColumns columns(line.sourceLine, line.statementEnd);
    bool mnemonicFound = false;
    Span lastFound = cutLabelAndMnemonic(line, columns, mnemonicFound);
    if (mnemonicFound) lastFound = cutOperands(line, columns, lastFound);
    keepLastToken(line, lastFound);
}

void splitLabelAndMnemonic(CurrentLine& line, FaultReporter& faults) {
    if (!findStatementPart(line, faults)) return;
    const StatementColumns columns(line.sourceLine, line.statementEnd);
    bool mnemonicFound = false;
    keepLastToken(line, cutLabelAndMnemonic(line, columns, mnemonicFound));
}

void cutOperandFields(CurrentLine& line) {
    // Folding the folded statement again changes nothing.
    const StatementColumns columns(line.sourceLine, line.statementEnd);
    line.scanStart = line.operandListStart;
    keepLastToken(line, cutOperands(line, columns, Span{}));
}

}  // namespace pellux

namespace pellux {

QuickStatement readQuickStatement(std::string_view text) {
    QuickStatement statement;
    // A line that starts with a semicolon, a blank or a tab has no label;
    // the first token of its statement part, if any, is the mnemonic.
    if (text.empty() || text[0] == ';') {
        statement.readable = true;
        return statement;
    }
    if (text[0] != ' ' && text[0] != '\t') return statement;
    std::size_t column = 0;  // of the line with its tabs expanded
    std::size_t i = 0;
    // Eight blanks at a time first: the common indentation.
    for (std::uint64_t word; i + 8 <= text.size() && column + 8 <= kStatementColumns; i += 8, column += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (word != 0x2020202020202020ull) break;
    }
    for (; i < text.size() && column < kStatementColumns; ++i) {
        const char c = text[i];
        if (c == '\t') {
            column += 8 - column % 8;
        } else if (isSeparator(c)) {
            ++column;
        } else {
            break;
        }
    }
    for (; i < text.size() && column < kStatementColumns; ++i, ++column) {
        const char c = text[i];
        if (isSeparator(c) || c == '\t' || c == ';') break;
        // A quote or a long token may change the folding or the scan: the
        // full split then.
        if (c == '\'' || statement.mnemonicLength == sizeof statement.mnemonic - 1) return statement;
        statement.mnemonic[statement.mnemonicLength++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    statement.readable = true;
    return statement;
}

}  // namespace pellux
