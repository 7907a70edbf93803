#include "extended/line_split.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "extended/blanks.h"
#include "extended/words.h"

namespace pellux::extended {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

Field fieldOf(std::string_view line, std::size_t begin, std::size_t end) {
    return {textAt(line, begin, end), {begin, end}};
}

std::size_t tokenEnd(std::string_view line, std::size_t at, std::size_t end) {
    while (at < end && !isBlank(line[at])) ++at;
    return at;
}

// Just past the apostrophe that closes the quote opening at `at` ('' inside
// is one apostrophe), or kNone when it is not closed before end.
std::size_t quoteEnd(std::string_view line, std::size_t at, std::size_t end) {
    for (std::size_t i = at + 1; i < end; ++i) {
        if (line[i] != '\'') continue;
        if (i + 1 < end && line[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return kNone;
}

// Just past the > that matches the < at `at`, or end.
std::size_t angleEnd(std::string_view line, std::size_t at, std::size_t end) {
    int depth = 0;
    for (std::size_t i = at; i < end; ++i) {
        if (line[i] == '<') ++depth;
        if (line[i] == '>' && --depth == 0) return i + 1;
    }
    return end;
}

// The characters an operand list is cut or nested at.
constexpr std::array<bool, 256> operandStops() {
    std::array<bool, 256> stops{};
    for (char c : {'\'', '(', ')', ','}) stops[static_cast<unsigned char>(c)] = true;
    return stops;
}
constexpr std::array<bool, 256> kOperandStops = operandStops();

struct StatementEnd {
    std::size_t at;                        // of the ; or !, or the end of the line
    std::optional<ColumnRange> openQuote;  // a quote not closed on the line
};

// The first apostrophe, semicolon or (with stopAtBang) ! at or after
// `from`, or the end of the line: sixteen or eight bytes a step where they are whole.
std::size_t nextStop(std::string_view line, std::size_t from, bool stopAtBang) {
    std::size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes a step before the eight-byte steps.
    // The last step reads the line's last sixteen bytes, those before i left out.
    const __m128i bangs = _mm_set1_epi8(stopAtBang ? '!' : '\'');
    const auto stopsAt = [&](std::size_t stepAt) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + stepAt));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))),
            _mm_cmpeq_epi8(bytes, bangs));
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
    for (; i + 16 <= line.size(); i += 16)
        if (const unsigned stops = stopsAt(i); stops != 0) return i + static_cast<std::size_t>(std::countr_zero(stops));
    if (i >= line.size()) return line.size();
    if (line.size() >= 16) {
        const std::size_t last = line.size() - 16;  // below i
        const unsigned stops = stopsAt(last) >> (i - last);
        return stops == 0 ? line.size() : i + static_cast<std::size_t>(std::countr_zero(stops));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        // The lowest byte flagged is always one equal to c (a false flag
        // needs a borrow from an equal byte below it).
        const auto equalBytes = [](std::uint64_t word, char c) {
            const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
            return (x - kOnes) & ~x & kBlankScanHighBits;
        };
        for (; i + 8 <= line.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, line.data() + i, sizeof word);
            std::uint64_t hits = equalBytes(word, '\'') | equalBytes(word, ';');
            if (stopAtBang) hits |= equalBytes(word, '!');
            if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        }
    }
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\'' || c == ';' || (stopAtBang && c == '!')) return i;
    }
    return line.size();
}

StatementEnd findStatementEnd(std::string_view line, std::size_t from, bool stopAtBang) {
    for (std::size_t i = nextStop(line, from, stopAtBang); i < line.size(); i = nextStop(line, i, stopAtBang)) {
        if (line[i] != '\'') return {i, std::nullopt};
        const std::size_t closed = quoteEnd(line, i, line.size());
        if (closed == kNone) return {line.size(), ColumnRange{i, line.size()}};
        i = closed;
    }
    return {line.size(), std::nullopt};
}

// The keys of the words the split looks for, made when compiling.
constexpr std::uint64_t kEquKey = wordKey("EQU");
constexpr std::uint64_t kSetKey = wordKey("SET");
constexpr std::uint64_t kMacroKey = wordKey("MACRO");
constexpr std::uint64_t kIrpKey = wordKey("IRP");

bool isDefiningWord(std::string_view name) {
    const std::uint64_t key = wordKey(name);
    return key == kEquKey || key == kSetKey || key == kMacroKey;
}

// The name a statement starts with, as cutLabel found it: the keyword
// when it is no label.
struct FirstWord {
    std::size_t begin = kNone;
    std::size_t end = 0;
    std::uint64_t key = 0;
    WordFacts facts;
    std::size_t blanksEnd = kNone;  // past the blanks behind it, when looked for
};

// `MOV MACRO`: a macro named like a reserved word, the name kept for the
// message; any other reserved word is the keyword.
std::size_t reservedMacroName(std::string_view line, Statement& s, FirstWord& first, std::size_t end) {
    const std::size_t at = first.begin;
    const std::size_t wordEnd = first.end;
    if (wordEnd == end || !isBlank(line[wordEnd])) return at;
    const std::size_t next = skipBlanks(line, wordEnd, end);
    first.blanksEnd = next;
    // Most such lines are instructions: their operand is told apart by its first character.
    if (next == end || (line[next] != '$' && (line[next] | 0x20) != 'm')) return at;
    const std::size_t nextEnd = nameEnd(textAt(line, 0, end), next);
    if (wordKey(textAt(line, next, nextEnd)) != kMacroKey) return at;
    s.label = fieldOf(line, at, wordEnd);
    s.labelForm = LabelForm::BeforeDefiningWord;
    s.problem = SplitProblem{SplitFault::ReservedWordAsLabel, {at, wordEnd}};
    return next;
}

// Cuts the label, if any, from `at` (the first character of the statement);
// returns where the keyword may start.
std::size_t cutLabel(std::string_view line, Statement& s, std::size_t at, std::size_t end, FirstWord& first) {
    const bool firstColumn = at == 0;
    if (!isNameStart(line[at])) {
        if (!firstColumn) return at;
        const std::size_t stop = tokenEnd(line, at, end);
        s.problem = SplitProblem{SplitFault::LabelNotAName, {at, stop}};
        return skipBlanks(line, stop, end);
    }
    const std::size_t wordEnd = nameEnd(textAt(line, 0, end), at);
    first.begin = at;
    first.end = wordEnd;
    first.key = wordKey(textAt(line, at, wordEnd));
    first.facts = wordFacts(first.key);
    const bool reserved = first.facts.reserved;
    if (wordEnd < end && line[wordEnd] == ':') {
        s.label = fieldOf(line, at, wordEnd);
        s.labelForm = LabelForm::Colon;
        if (reserved) s.problem = SplitProblem{SplitFault::ReservedWordAsLabel, {at, wordEnd + 1}};
        return skipBlanks(line, wordEnd + 1, end);
    }
    if (reserved) return reservedMacroName(line, s, first, end);
    const bool endsAtBlank = wordEnd == end || isBlank(line[wordEnd]);
    if (firstColumn) {
        if (!endsAtBlank) {
            const std::size_t stop = tokenEnd(line, at, end);
            s.problem = SplitProblem{SplitFault::LabelNotAName, {at, stop}};
            return skipBlanks(line, stop, end);
        }
        s.label = fieldOf(line, at, wordEnd);
        s.labelForm = LabelForm::FirstColumn;
        return skipBlanks(line, wordEnd, end);
    }
    if (!endsAtBlank) return at;
    const std::size_t next = skipBlanks(line, wordEnd, end);
    if (next == end || !isNameStart(line[next])) return at;
    const std::size_t nextEnd = nameEnd(textAt(line, 0, end), next);
    if (!isDefiningWord(textAt(line, next, nextEnd))) return at;
    s.label = fieldOf(line, at, wordEnd);
    s.labelForm = LabelForm::BeforeDefiningWord;
    return next;
}

void cutOperandField(std::string_view line, Statement& s, std::size_t at, std::size_t end, bool macroArguments) {
    at = skipBlanks(line, at, end);
    if (at == end) return;
    s.operandField = fieldOf(line, at, end);
    splitOperands(line, s.operandField.columns, macroArguments, s.operands);
}

// The fields of a statement whose columns are set.
void splitFields(std::string_view line, Statement& s) {
    const std::size_t end = trimEnd(line, s.columns.begin, s.columns.end);
    if (end - s.columns.begin > kMaxStatementLength) {
        s.problem = SplitProblem{SplitFault::StatementTooLong, {s.columns.begin, end}};
        return;
    }
    std::size_t at = skipBlanks(line, s.columns.begin, end);
    if (at == end) return;
    FirstWord first;
    at = cutLabel(line, s, at, end, first);
    if (at == end) return;
    const bool known = first.begin == at;
    const std::size_t keywordEnd = known                   ? first.end
                                   : isNameStart(line[at]) ? nameEnd(textAt(line, 0, end), at)
                                                           : tokenEnd(line, at, end);
    s.keyword = fieldOf(line, at, keywordEnd);
    const std::uint64_t keyword = known ? first.key : wordKey(s.keyword.text);
    s.keywordKey = keyword;
    s.keywordFacts = known ? first.facts : wordFacts(keyword);
    // A word that is not reserved is a macro call; IRP takes a <list>.
    const std::size_t operandAt = known && first.blanksEnd != kNone ? first.blanksEnd : keywordEnd;
    cutOperandField(line, s, operandAt, end, !s.keywordFacts.reserved || keyword == kIrpKey);
}

void cutComment(std::string_view line, Statement& s, std::size_t semicolon, std::size_t end) {
    s.comment = fieldOf(line, semicolon, end);
    s.commentRepeated = !(semicolon + 1 < end && line[semicolon + 1] == ';');
}

// A record as a new one is, its operand list's room kept. A field added
// to Statement belongs here too (the size check says so).
void clearStatement(Statement& s) {
    static_assert(sizeof(void*) != 8 || sizeof(Statement) == 240, "clear the new field here");
    s.columns = {};
    s.controlLine = false;
    s.label = {};
    s.labelForm = LabelForm::None;
    s.keyword = {};
    s.keywordKey = 0;
    s.keywordFacts = {};
    s.operandField = {};
    s.operands.clear();
    s.comment = {};
    s.commentRepeated = true;
    s.problem.reset();
}

void splitControlLine(std::string_view line, Statement& s) {
    s.controlLine = true;
    const StatementEnd statementEnd = findStatementEnd(line, 0, false);
    s.columns = {0, statementEnd.at};
    const std::size_t end = trimEnd(line, 0, statementEnd.at);
    if (end > kMaxStatementLength) {
        s.problem = SplitProblem{SplitFault::StatementTooLong, {0, end}};
    } else {
        const std::size_t wordEnd = end > 1 && isNameStart(line[1]) ? nameEnd(textAt(line, 0, end), 1) : 1;
        s.keyword = fieldOf(line, 1, wordEnd);
        s.keywordKey = wordKey(s.keyword.text);
        s.keywordFacts = wordFacts(s.keywordKey);
        const std::size_t at = skipBlanks(line, wordEnd, end);
        if (at < end) s.operandField = fieldOf(line, at, end);
        if (statementEnd.openQuote) s.problem = SplitProblem{SplitFault::UnclosedQuote, *statementEnd.openQuote};
    }
    if (statementEnd.at < line.size()) cutComment(line, s, statementEnd.at, line.size());
}

}  // namespace

std::string_view splitFaultMessage(SplitFault fault) {
    switch (fault) {
    case SplitFault::StatementTooLong: return "Statement longer than 255 characters";
    case SplitFault::UnclosedQuote: return "Missing closing apostrophe";
    case SplitFault::LabelNotAName: return "Illegal Label";
    case SplitFault::ReservedWordAsLabel: return "Reserved word used as a label";
    }
    return "Invalid statement";
}

std::vector<Statement> splitLine(std::string_view line) {
    std::vector<Statement> statements;
    splitLine(line, statements);
    return statements;
}

void splitLine(std::string_view line, std::vector<Statement>& statements) {
    std::size_t count = 0;
    const auto next = [&]() -> Statement& {
        if (count == statements.size()) statements.emplace_back();
        Statement& s = statements[count++];
        clearStatement(s);
        return s;
    };
    if (!line.empty() && line[0] == '$') {
        splitControlLine(line, next());
        statements.resize(count);
        return;
    }
    std::size_t from = 0;
    for (;;) {
        Statement& s = next();
        const StatementEnd statementEnd = findStatementEnd(line, from, true);
        s.columns = {from, statementEnd.at};
        splitFields(line, s);
        if (statementEnd.openQuote && !s.problem)
            s.problem = SplitProblem{SplitFault::UnclosedQuote, *statementEnd.openQuote};
        std::size_t after = statementEnd.at;
        if (after < line.size() && line[after] == ';') {
            const std::size_t bang = line.find('!', after);
            cutComment(line, s, after, bang == kNone ? line.size() : bang);
            after = bang;
        }
        if (after >= line.size()) break;
        from = after + 1;
    }
    statements.resize(count);
}

std::vector<Field> splitOperands(std::string_view line, ColumnRange field, bool macroArguments) {
    std::vector<Field> operands;
    splitOperands(line, field, macroArguments, operands);
    return operands;
}

void splitOperands(std::string_view line, ColumnRange field, bool macroArguments, std::vector<Field>& operands) {
    if (field.begin >= field.end) return;
    const std::size_t end = field.end;
    const auto trimmed = [&](std::size_t begin, std::size_t stop) {
        begin = skipBlanks(line, begin, stop);
        return fieldOf(line, begin, trimEnd(line, begin, stop));
    };
    // A macro argument that begins with < runs to its matching >.
    const auto argumentAt = [&](std::size_t at) {
        if (!macroArguments) return at;
        const std::size_t first = skipBlanks(line, at, end);
        return first < end && line[first] == '<' ? angleEnd(line, first, end) : at;
    };
    std::size_t start = field.begin;
    int depth = 0;
    for (std::size_t i = argumentAt(field.begin);;) {
        while (i < end && !kOperandStops[static_cast<unsigned char>(line[i])]) ++i;
        if (i >= end) break;
        const char c = line[i];
        if (c == '\'') {
            const std::size_t closed = quoteEnd(line, i, end);
            if (closed == kNone) break;
            i = closed;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            if (depth > 0) --depth;
            ++i;
        } else if (depth > 0) {
            ++i;
        } else {
            operands.push_back(trimmed(start, i));
            start = i + 1;
            i = argumentAt(start);
        }
    }
    operands.push_back(trimmed(start, end));
}

}  // namespace pellux::extended
