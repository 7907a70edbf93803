// libFuzzer target: the modules of the extended language on arbitrary
// lines. Besides the sanitizers it checks that every column given lies
// inside the text given, that a fault never comes with a value, and that a
// macro expansion of the lines as a body keeps to its bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "extended/expression.h"
#include "extended/line_split.h"
#include "extended/macros.h"
#include "extended/symbol_table.h"
#include "extended/words.h"

namespace {

using namespace pellux::extended;

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "pellux extended fuzz: %s\n", what);
    std::abort();
}

bool inside(ColumnRange inner, ColumnRange outer) {
    return outer.begin <= inner.begin && inner.begin <= inner.end && inner.end <= outer.end;
}

class HashedNames final : public NameLookup {
public:
    NameValue lookup(std::string_view name) const override {
        const std::size_t h = std::hash<std::string_view>{}(name);
        return {static_cast<NameState>(h % 4), static_cast<std::uint16_t>(h >> 8), h % 3 == 0};
    }
};

void evaluate(std::string_view line, ColumnRange range, const ExpressionContext& context) {
    const ExpressionResult word = evaluateExpression(line, range, context);
    require(!word.error || (word.value == 0 && inside(word.error->columns, range)), "fault outside or with a value");
    require(!word.registerName || inside(*word.registerName, range), "register name outside the expression");
    const ExpressionResult byte = evaluateByte(line, range, context);
    require(byte.value <= 0xFF, "a byte above 0FFH");
    require(!byte.error || inside(byte.error->columns, range), "byte fault outside the expression");
}

void checkLine(std::string_view line, SymbolTable& table) {
    const HashedNames names;
    const ColumnRange whole{0, line.size()};
    for (const Statement& s : splitLine(line)) {
        require(inside(s.columns, whole), "statement outside the line");
        for (const Field& f : s.operands) {
            require(inside(f.columns, s.columns), "operand outside its statement");
            require(f.text == line.substr(f.columns.begin, f.columns.size()), "operand text not at its columns");
            evaluate(line, f.columns, {names, 0, nullptr, false});
            evaluate(line, f.columns, {table, 0x100, nullptr, true});
        }
        table.define(s.label.text, SymbolKind::Label, static_cast<std::uint16_t>(s.columns.begin), 1);
    }
    evaluate(line, whole, {table, 0, nullptr, false});
}

// The text as a macro body: the names of its first line are the
// parameters, the operands of its second the arguments; then the body
// once per character of the first line, as IRPC takes it.
void expandAsBody(std::string_view text) {
    auto body = std::make_shared<MacroBody>();
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        body->lines.push_back({std::string(text.substr(at, end - at)), body->lines.size() + 1, 0});
        at = end + 1;
    }
    ExpansionPlan plan;
    std::size_t longest = 1;
    for (const Statement& s : splitLine(body->lines[0].text))
        for (const Field& f : s.operands)
            if (isName(f.text)) plan.parameters.push_back(canonicalName(f.text));
    if (body->lines.size() > 1)
        for (const Statement& s : splitLine(body->lines[1].text))
            for (const Field& f : s.operands) {
                plan.arguments.emplace_back(argumentText(f.text));
                longest = std::max(longest, plan.arguments.back().size());
            }
    for (const ExpansionKind kind : {ExpansionKind::Macro, ExpansionKind::Irpc}) {
        plan.kind = kind;
        plan.characters = body->lines[0].text.substr(0, 8);
        Expansion expansion(body, plan);
        std::uint32_t locals = 0;
        std::string line;
        for (int lines = 0; expansion.next(line, locals); ++lines) {
            const BodyLine& from = expansion.bodyLine();
            // A name of one character becomes an argument or a local name (??0001, eight characters at most here).
            require(line.size() <= from.text.size() * std::max<std::size_t>(longest, 8), "an expansion too long");
            require(lines < 9 * static_cast<int>(body->lines.size()), "more lines than the rounds give");
            int depth = 1;
            const std::optional<ColumnRange> end = bodyEnd(line, depth);
            require(!end || (inside(*end, {0, line.size()}) && depth == 0), "a body's end outside its line");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SymbolTable table;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t at = 0; at <= text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            checkLine(text.substr(at, end - at), table);
            at = end + 1;
        }
        table.beginPass();
    }
    expandAsBody(text);
    return 0;
}
