// libFuzzer target: the modules of the extended language on arbitrary
// lines. Besides the sanitizers it checks that every column given lies
// inside the text given and that a fault never comes with a value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "extended/expression.h"
#include "extended/line_split.h"
#include "extended/symbol_table.h"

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
    return 0;
}
