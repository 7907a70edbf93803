// The symbol table of the extended language: labels and EQU names once a
// pass, SET names again and again, names the table refuses, the lookup's
// states from pass to pass, and no limit on the number of names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extended/expression.h"
#include "extended/symbol_table.h"

namespace {

using pellux::extended::DefineOutcome;
using pellux::extended::NameState;
using pellux::extended::SymbolKind;
using pellux::extended::SymbolTable;

struct Definition {
    std::string name;
    SymbolKind kind;
    std::uint16_t value;
    DefineOutcome outcome;
    std::uint16_t valueAfter;  // of the name's symbol after the definition
};

// One pass, in order, each line numbered by its place in the table.
const Definition kDefinitions[] = {
    {"LOOP", SymbolKind::Label, 0x100, DefineOutcome::Defined, 0x100},
    {"loop", SymbolKind::Label, 0x200, DefineOutcome::AlreadyDefined, 0x100},
    {"X", SymbolKind::Equ, 1, DefineOutcome::Defined, 1},
    {"X", SymbolKind::Equ, 2, DefineOutcome::AlreadyDefined, 1},
    {"X", SymbolKind::Set, 3, DefineOutcome::KindConflict, 1},
    {"LOOP", SymbolKind::Set, 3, DefineOutcome::KindConflict, 0x100},
    {"COUNT", SymbolKind::Set, 0, DefineOutcome::Defined, 0},
    {"COUNT", SymbolKind::Set, 1, DefineOutcome::Redefined, 1},
    {"count", SymbolKind::Set, 2, DefineOutcome::Redefined, 2},
    {"COUNT", SymbolKind::Equ, 5, DefineOutcome::KindConflict, 2},
    {"MAX$LEN", SymbolKind::Equ, 80, DefineOutcome::Defined, 80},
    {"MAXLEN", SymbolKind::Equ, 81, DefineOutcome::AlreadyDefined, 80},
    {"?tmp_1@", SymbolKind::Label, 7, DefineOutcome::Defined, 7},
    {"B", SymbolKind::Label, 0, DefineOutcome::RegisterName, 0},
    {"psw", SymbolKind::Equ, 0, DefineOutcome::RegisterName, 0},
    {"S$P", SymbolKind::Set, 0, DefineOutcome::RegisterName, 0},
    {"MOV", SymbolKind::Label, 0, DefineOutcome::ReservedWord, 0},
    {"endm", SymbolKind::Equ, 0, DefineOutcome::ReservedWord, 0},
    {"NUL", SymbolKind::Set, 0, DefineOutcome::ReservedWord, 0},
    {"1X", SymbolKind::Label, 0, DefineOutcome::NotAName, 0},
    {"$X", SymbolKind::Label, 0, DefineOutcome::NotAName, 0},
    {"A-B", SymbolKind::Label, 0, DefineOutcome::NotAName, 0},
    {"", SymbolKind::Label, 0, DefineOutcome::NotAName, 0},
};

TEST(ExtendedSymbolTable, DefinitionsOfOnePass) {
    SymbolTable table;
    std::uint64_t line = 0;
    for (const Definition& d : kDefinitions) {
        ++line;
        const auto result = table.define(d.name, d.kind, d.value, line);
        EXPECT_EQ(result.outcome, d.outcome) << d.name << " on line " << line;
        EXPECT_FALSE(result.valueChanged) << d.name;
        const auto* symbol = table.find(d.name);
        EXPECT_EQ(symbol != nullptr, result.symbol != nullptr) << d.name;
        if (symbol) {
            EXPECT_EQ(symbol, result.symbol) << d.name;
            EXPECT_EQ(symbol->value, d.valueAfter) << d.name;
        }
    }
    EXPECT_EQ(table.size(), 5u);
    // The name as first written, the lines of the first and the newest definitions.
    EXPECT_EQ(table.find("maxlen")->name, "MAX$LEN");
    EXPECT_EQ(table.find("loop")->definitionLine, 1u);
    EXPECT_EQ(table.find("COUNT")->firstDefinitionLine, 7u);
    EXPECT_EQ(table.find("COUNT")->definitionLine, 9u);
    std::vector<std::string> names;
    for (const auto* symbol : table.sortedByName()) names.push_back(symbol->name);
    EXPECT_EQ(names, (std::vector<std::string>{"?tmp_1@", "COUNT", "LOOP", "MAX$LEN", "X"}));
}

TEST(ExtendedSymbolTable, LookupFromPassToPass) {
    SymbolTable table;
    struct Expect {
        const char* name;
        NameState state;
        std::uint16_t value;
        bool provisional;
    };
    const auto check = [&table](const std::vector<Expect>& expected, const char* when) {
        for (const Expect& e : expected) {
            const auto found = table.lookup(e.name);
            EXPECT_EQ(found.state, e.state) << e.name << " " << when;
            EXPECT_EQ(found.value, e.value) << e.name << " " << when;
            EXPECT_EQ(found.provisional, e.provisional) << e.name << " " << when;
        }
    };
    // First pass: a name not seen yet may be defined further down.
    check({{"LATER", NameState::Forward, 0, true}, {"NEVER", NameState::Forward, 0, true}}, "pass 1, above");
    table.define("LATER", SymbolKind::Label, 0x123, 10);
    table.define("V", SymbolKind::Set, 4, 11);
    check({{"LATER", NameState::Defined, 0x123, false}, {"V", NameState::Defined, 4, false}}, "pass 1, below");

    // Later passes: the earlier value above the definition; a name no pass
    // defined is undefined; a SET name above its first SET is a fault.
    table.beginPass();
    check({{"LATER", NameState::Forward, 0x123, false},
           {"NEVER", NameState::Undefined, 0, false},
           {"V", NameState::SetNotYetSet, 0, false}},
          "pass 2, above");
    EXPECT_TRUE(table.define("LATER", SymbolKind::Label, 0x125, 10).valueChanged);
    EXPECT_FALSE(table.define("V", SymbolKind::Set, 9, 11).valueChanged);
    check({{"LATER", NameState::Defined, 0x125, false}, {"V", NameState::Defined, 9, false}}, "pass 2, below");
    table.beginPass();
    const auto again = table.define("LATER", SymbolKind::Label, 0x125, 10);
    EXPECT_EQ(again.outcome, DefineOutcome::Defined);
    EXPECT_FALSE(again.valueChanged);
}

TEST(ExtendedSymbolTable, AnExpressionReadsTheTable) {
    SymbolTable table;
    table.define("TABLE", SymbolKind::Label, 0x1000, 1);
    const pellux::extended::ExpressionContext context{table, 0, nullptr, false};
    EXPECT_EQ(pellux::extended::evaluateExpression("HIGH (table + 3)", context).value, 0x10);
    const auto forward = pellux::extended::evaluateExpression("AHEAD+1", context);
    EXPECT_TRUE(forward.usesForwardName && forward.provisional);
    table.beginPass();
    const auto demanded = pellux::extended::evaluateExpression("TABLE", {table, 0, nullptr, true});
    ASSERT_TRUE(demanded.error.has_value());
    EXPECT_EQ(demanded.error->fault, pellux::extended::ExpressionFault::MustBeDefinedBeforeUse);
}

TEST(ExtendedSymbolTable, NoLimitOnNamesOrTheirLength) {
    SymbolTable table;
    const std::string stem(40, 'N');  // names that differ only past the 31st character
    constexpr int kNames = 100000;
    for (int i = 0; i < kNames; ++i)
        ASSERT_EQ(table.define(stem + std::to_string(i), SymbolKind::Label, static_cast<std::uint16_t>(i), 1).outcome,
                  DefineOutcome::Defined);
    EXPECT_EQ(table.size(), static_cast<std::size_t>(kNames));
    for (int i = 0; i < kNames; i += 997) EXPECT_EQ(table.find(stem + std::to_string(i))->value, i & 0xFFFF);
}

TEST(ExtendedSymbolTable, ShortNamesFoundWhateverTextStandsBehindThem) {
    // The names of up to eight characters are hashed as one word: only their own bytes count.
    SymbolTable table;
    const std::string written = "QRSTUVWXYZ+";
    for (std::size_t length = 1; length <= 10; ++length)
        table.define(std::string_view(written).substr(0, length), SymbolKind::Equ, static_cast<std::uint16_t>(length),
                     1);
    const std::string other = "QRSTUVWXYZ-xyz";
    for (std::size_t length = 1; length <= 10; ++length) {
        const pellux::extended::NameValue found = table.lookup(std::string_view(other).substr(0, length));
        EXPECT_EQ(found.state, NameState::Defined) << length;
        EXPECT_EQ(found.value, length) << length;
    }
    EXPECT_EQ(table.lookup("QRSTUVWXYZ+").state, NameState::Forward);
}

}  // namespace
