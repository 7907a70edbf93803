#include "source/statement_fields.h"

#include <cstring>

#include "output/diagnostics.h"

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

}  // namespace

void foldToUpperCase(AssemblyState& state) {
    std::string& line = state.line.sourceLine;
    const int end = state.line.statementEnd;
    for (int i = 1; i <= end; ++i) {
        char& c = line[static_cast<std::size_t>(i - 1)];
        if (c == '\'') {
            int closing = nextApostrophe(line, i + 1);
            if (closing != 0) {
                i = closing;  // the loop goes on behind the closing quote
                continue;
            }
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
}

void scanToken(AssemblyState& state) {
    CurrentLine& line = state.line;
    const std::string& text = line.sourceLine;
    auto at = [&text](int column) { return text[static_cast<std::size_t>(column - 1)]; };

    while (line.scanStart <= line.statementEnd && isSeparator(at(line.scanStart))) ++line.scanStart;
    if (line.scanStart > line.statementEnd) {
        line.found = false;
        return;
    }
    line.scanEnd = line.scanStart;
    if (at(line.scanStart) == '\'') {
        int closing = nextApostrophe(text, line.scanStart + 1);
        if (closing != 0) line.scanEnd = closing + 1;
    }
    while (line.scanEnd <= line.statementEnd && !isSeparator(at(line.scanEnd))) ++line.scanEnd;
    line.token.assign(text, static_cast<std::size_t>(line.scanStart - 1),
                      static_cast<std::size_t>(line.scanEnd - line.scanStart));
    line.scanStart = line.scanEnd;
    line.found = true;
}

void splitStatement(AssemblyState& state) {
    CurrentLine& line = state.line;
    line.scanStart = line.scanEnd = 1;
    line.labelField.clear();
    line.mnemonicField.clear();
    line.operand1Field.clear();
    line.operand2Field.clear();

    std::size_t semicolon = line.sourceLine.find(';');
    std::size_t statementLength = semicolon == std::string::npos ? line.sourceLine.size() : semicolon;
    if (statementLength == 0) {
        line.statementEnd = 0;
        return;
    }
    if (statementLength > kStatementColumns) {
        if (state.run.pass == 2) {
            line.errorMessage = "Source line truncated";
            reportError(state);
        }
        statementLength = kStatementColumns;
    }
    line.statementEnd = static_cast<int>(statementLength);

    foldToUpperCase(state);

    if (line.sourceLine[0] != ' ') {
        scanToken(state);
        if (line.found) {
            line.labelField = line.token;
            if (!line.labelField.empty() && line.labelField.back() == ':') line.labelField.pop_back();
        }
    }
    scanToken(state);
    if (!line.found) return;
    line.mnemonicField = line.token;
    line.operandListStart = line.scanStart;
    scanToken(state);
    if (!line.found) return;
    line.operand1Field = line.token;
    scanToken(state);
    if (line.found) line.operand2Field = line.token;
}

}  // namespace pellux
