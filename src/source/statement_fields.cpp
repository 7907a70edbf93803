#include "source/statement_fields.h"

#include <cstdint>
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
    char* s = line.data();
    const std::size_t end = static_cast<std::size_t>(state.line.statementEnd);
    std::size_t i = 0;
    while (i < end) {
        // Fold up to the next apostrophe of the statement part.
        const void* quote = std::memchr(s + i, '\'', end - i);
        const std::size_t stop = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - s) : end;
        for (; i < stop; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            s[i] = static_cast<char>(c - ((static_cast<unsigned>(c - 'a') < 26u) ? 32 : 0));
        }
        if (stop == end) break;
        // Skip the quoted text; its closing quote may lie beyond the statement.
        const void* closing = std::memchr(s + stop + 1, '\'', line.size() - stop - 1);
        i = closing ? static_cast<std::size_t>(static_cast<const char*>(closing) - s) + 1 : stop + 1;
    }
}

void scanToken(AssemblyState& state) {
    CurrentLine& line = state.line;
    const std::string& text = line.sourceLine;
    const char* t = text.data();  // t[column - 1]
    const int last = line.statementEnd;
    int start = line.scanStart;
    // Runs of blanks (indentation, padding before a comment) eight at a time.
    while (start + 7 <= last) {
        std::uint64_t w;
        std::memcpy(&w, t + start - 1, 8);
        if (w != 0x2020202020202020ull) break;
        start += 8;
    }
    while (start <= last && isSeparator(t[start - 1])) ++start;
    line.scanStart = start;
    if (start > last) {
        line.found = false;
        return;
    }
    int end = start;
    if (t[start - 1] == '\'') {
        int closing = nextApostrophe(text, start + 1);
        if (closing != 0) end = closing + 1;
    }
    while (end <= last && !isSeparator(t[end - 1])) ++end;
    line.token.assign(text.data() + start - 1, static_cast<std::size_t>(end - start));
    line.scanStart = line.scanEnd = end;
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
