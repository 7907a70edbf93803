// Any text through the modules of the extended language: the split, the
// evaluator and the symbol table never crash, every column they give lies
// inside the text they were given, and a fault never comes with a value.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "encoding/opcode_table.h"
#include "extended/expression.h"
#include "extended/line_split.h"
#include "extended/symbol_table.h"
#include "extended/words.h"

namespace {

using pellux::extended::ColumnRange;
using pellux::extended::Field;
using pellux::extended::NameState;
using pellux::extended::NameValue;

// Each name in one of the four states, by its hash.
class MixedNames final : public pellux::extended::NameLookup {
public:
    // The answer comes from the name's hash alone: the state from its remainder by 4, the value
    // from bits 8 to 23, the flag set when 3 divides it. A name thus gets the same answer whenever
    // it is asked for in a run, so both evaluators see one consistent table.
    NameValue lookup(std::string_view name) const override {
        const std::size_t h = std::hash<std::string_view>{}(name);
        return {static_cast<NameState>(h % 4), static_cast<std::uint16_t>(h >> 8), h % 3 == 0};
    }
};

class SomeInstructions final : public pellux::extended::InstructionBytes {
public:
    // Text of even length passes for an instruction whose byte is that length: DI gives 2, NOP
    // gives nothing.
    std::optional<std::uint8_t> firstByte(std::string_view text) const override {
        if (text.size() % 2 == 0) return static_cast<std::uint8_t>(text.size());
        return std::nullopt;
    }
};

// Ranges are half open, so an empty one may sit at either end of the outer range. The middle
// comparison also turns down a range that ends before it begins.
bool inside(ColumnRange inner, ColumnRange outer) {
    return outer.begin <= inner.begin && inner.begin <= inner.end && inner.end <= outer.end;
}

// A failed ASSERT leaves this helper alone: the caller goes on to its next check.
void checkExpression(const std::string& line, ColumnRange range, const pellux::extended::ExpressionContext& context) {
    for (const bool byte : {false, true}) {
        const auto result = byte ? pellux::extended::evaluateByte(line, range, context)
                                 : pellux::extended::evaluateExpression(line, range, context);
        if (result.error) {
            ASSERT_TRUE(inside(result.error->columns, range)) << line;
            // A faulty byte result is not held to zero, just to the 0FFH bound below.
            if (!byte) {
                ASSERT_EQ(result.value, 0) << line;
            }
        }
        if (result.registerName) {
            ASSERT_TRUE(inside(*result.registerName, range)) << line;
        }
        if (byte) {
            ASSERT_LE(result.value, 0xFF) << line;
        }
    }
}

void checkLine(const std::string& line, pellux::extended::SymbolTable& table) {
    const MixedNames names;
    const SomeInstructions instructions;
    const ColumnRange whole{0, line.size()};
    const auto statements = pellux::extended::splitLine(line);
    ASSERT_FALSE(statements.empty()) << line;
    std::size_t previousEnd = 0;
    for (const auto& s : statements) {
        ASSERT_TRUE(inside(s.columns, whole)) << line;
        // Statements come in text order and may touch but not overlap.
        ASSERT_GE(s.columns.begin, previousEnd) << line;
        previousEnd = s.columns.end;
        // Fields left out are empty at column 0; empty operands have their place.
        std::vector<Field> fields;
        for (const Field& f : {s.label, s.keyword, s.operandField})
            if (!f.text.empty()) fields.push_back(f);
        fields.insert(fields.end(), s.operands.begin(), s.operands.end());
        for (const Field& f : fields) {
            ASSERT_TRUE(inside(f.columns, s.columns)) << line;
            ASSERT_EQ(f.text, std::string_view(line).substr(f.columns.begin, f.columns.size())) << line;
        }
        ASSERT_TRUE(inside(s.comment.columns, whole)) << line;
        if (s.problem) {
            ASSERT_TRUE(inside(s.problem->columns, whole)) << line;
        }
        for (const bool demand : {false, true})
            for (const Field& operand : s.operands)
                checkExpression(line, operand.columns, {names, 0x1234, &instructions, demand});
        // Labels and keywords go in as they stand, empty or odd ones too, and the outcome of
        // define is not looked at: a name met twice, or as both kinds, must merely do no harm.
        table.define(s.label.text, pellux::extended::SymbolKind::Label, 1, 1);
        table.define(s.keyword.text, pellux::extended::SymbolKind::Set, 2, 2);
    }
    // The whole line, comment included, is also read as one expression: once with the names
    // gathered from all lines so far, once with no instruction table at all.
    checkExpression(line, whole, {table, 0, &instructions, false});
    checkExpression(line, whole, {names, 0, nullptr, false});
}

TEST(ExtendedRandomInput, NeverCrashesAndKeepsInsideTheText) {
    // Characters that mean something to the split or the evaluator, weighted
    // over the rest of the bytes.
    const std::string alphabet = "AB1$'();!<>,:=+-*/ \t\tHLOWNUMDIXEQ@?_ 0FhqoS";
    // The standard fixes what mt19937 yields for a seed, so every run tries the same lines;
    // std::hash may still differ between libraries.
    std::mt19937 random(20261225);
    pellux::extended::SymbolTable table;
    for (int round = 0; round < 20000; ++round) {
        std::string line(random() % 80, ' ');
        for (char& c : line)
            c = random() % 8 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        checkLine(line, table);
        // Rounds 0, 5000, 10000 and 15000 end by starting a new pass on the same table.
        if (round % 5000 == 0) table.beginPass();
    }
}

TEST(ExtendedRandomInput, LongRunsOfOneOperator) {
    pellux::extended::SymbolTable table;
    // Nesting 20000 deep could exhaust the stack if each level took a call without a bound. The
    // second form puts the run in an operand and ends it with a value.
    for (const std::string unit : {"(", ")", "NOT ", "HIGH ", "-", "'", "''", "!", ";", ",", "<", "(DI ", "$"}) {
        std::string text;
        for (int i = 0; i < 20000; ++i) text += unit;
        checkLine(text, table);
        checkLine(" DB " + text + "1", table);
    }
}

TEST(ExtendedRandomInput, EveryInstructionOfTheEncoderIsReserved) {
    for (const pellux::Opcode& row : pellux::kOpcodes) {
        EXPECT_TRUE(pellux::extended::isReservedWord(row.mnemonic)) << row.mnemonic;
        // The encoder's table holds directives as well: they must be reserved, yet not count as
        // instructions.
        EXPECT_EQ(pellux::extended::isInstructionMnemonic(row.mnemonic),
                  row.instructionClass != pellux::InstructionClass::Directive)
            << row.mnemonic;
    }
}

}  // namespace
