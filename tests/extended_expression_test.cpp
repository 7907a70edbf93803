// Expressions of the extended language: numbers in four bases, character
// constants, $, names through the lookup, register names, the eight levels
// of operators on 16-bit unsigned values, and every fault with its columns.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "extended/expression.h"
#include "extended/line_split.h"

namespace {

using pellux::extended::ColumnRange;
using pellux::extended::ExpressionContext;
using pellux::extended::ExpressionFault;
using pellux::extended::ExpressionResult;
using pellux::extended::NameState;
using pellux::extended::NameValue;

// Answers by exact spelling from a fixed map whose keys are uppercase and hold no $. The evaluator
// must therefore fold case and drop $ before it asks: "max$len" reaches the entry MAXLEN, while a
// lookup handed the raw text would find nothing and give a default NameValue.
class Names final : public pellux::extended::NameLookup {
public:
    NameValue lookup(std::string_view name) const override {
        const auto found = names_.find(std::string(name));
        return found == names_.end() ? NameValue{} : found->second;
    }

private:
    // FWD and NEW share the state Forward and differ in the last flag: with it false, FWD+1 gives
    // 1235H and a result that is not provisional; with it true, NEW*2 is provisional. Several
    // tables below rely on these entries, so a change here shifts their expected results.
    std::map<std::string, NameValue> names_ = {
        {"TABLE", {NameState::Defined, 0x1000, false}}, {"MAXLEN", {NameState::Defined, 10, false}},
        {"FWD", {NameState::Forward, 0x1234, false}},  // settled by an earlier pass
        {"NEW", {NameState::Forward, 0, true}},        // no value yet
        {"S", {NameState::SetNotYetSet, 0, false}},
    };
};

// Knows two instructions, DI and one MVI, and gives nullopt for other text. The evaluator turns
// that into BadInstruction over the whole parenthesis, as for (JMP X) in "1+(JMP X)" at columns 2
// to 9.
class Instructions final : public pellux::extended::InstructionBytes {
public:
    // The text comes as written.
    std::optional<std::uint8_t> firstByte(std::string_view text) const override {
        if (text == "DI" || text == "di") return 0xF3;
        // The quoted ) must not close the parenthesis early: "(MVI A,')')" has to arrive here as
        // MVI A,')' with its last character intact.
        if (text == "MVI A,')'") return 0x3E;
        return std::nullopt;
    }
};

const Names kNames;
const Instructions kInstructions;

// Puts the statement at 0100H, the value $ stands for, so "$+3" is 0103H. With demandDefined true,
// a name in the state Forward becomes the fault MustBeDefinedBeforeUse instead of a usable value.
ExpressionContext context(bool demandDefined = false) { return {kNames, 0x0100, &kInstructions, demandDefined}; }

struct ValueCase {
    std::string text;
    std::uint16_t value;
};

// Many rows are chosen so that a wrong precedence or signed arithmetic gives another number. 0-4
// is FFFCH and halves to 7FFEH as unsigned; signed it would be FFFEH. In "-1 SHR 8" the shift
// binds tighter than the minus: -(1 SHR 8) is 0. "1 OR 2 XOR 3" runs from the left at one level, 3
// XOR 3, or 0; with XOR tighter it would be 1. 300*300 is 90000, less 65536 is 24464, or 5F90H.
const ValueCase kValues[] = {
    // Numbers, $ ignored inside; character constants; the statement address.
    {"255", 255},
    {"255D", 255},
    {"0FFH", 0xFF},
    {"0ffh", 0xFF},
    {"377O", 0xFF},
    {"377Q", 0xFF},
    {"11B", 3},
    {"0BH", 11},
    {"1BH", 0x1B},
    {"1110$0000B", 0xE0},
    {"0FFFFH", 0xFFFF},
    {"65535", 0xFFFF},
    {"'A'", 0x41},
    {"'AB'", 0x4142},
    {"''''", 0x27},
    {"'''A'", 0x2741},
    {"'a'", 0x61},
    {"$", 0x0100},
    {"$+3", 0x0103},
    // Names: $ ignored, any case; a parenthesized name is its value.
    {"MAX$LEN", 10},
    {"max$len", 10},
    {"MaxLen", 10},
    {"(TABLE)", 0x1000},
    {"FWD+1", 0x1235},
    // Register names keep their codes.
    {"B+1", 1},
    {"A", 7},
    {"M", 6},
    {"SP", 6},
    {"psw", 6},
    {"H", 4},
    // 16-bit unsigned, modulo 10000H.
    {"(0-4)/2", 0x7FFE},
    {"(0-1) SHR 8", 0xFF},
    {"-1 SHR 8", 0},
    {"-1", 0xFFFF},
    {"0FFFFH+1", 0},
    {"300*300", 0x5F90},
    {"5 + -3", 2},
    {"--1", 1},
    {"+5", 5},
    {"0-1 GT 1", 0xFFFF},
    {"(0-1)/0FFFFH", 1},
    {"1 SHL 15", 0x8000},
    {"1 SHL 16", 0},
    {"0FFFFH SHR 16", 0},
    {"7 MOD 3", 1},
    {"0-7 MOD 3", 0xFFFF},
    // Precedence and association.
    {"2+3*4", 14},
    {"2*3+4", 10},
    {"10-2-3", 5},
    {"100/10/2", 5},
    {"1 + 2 EQ 3", 0xFFFF},
    {"HIGH (TABLE + 3)", 0x10},
    {"LOW (TABLE + 3)", 3},
    {"HIGH TABLE+3", 0x13},
    {"HIGH LOW 1234H", 0},
    {"2*HIGH 300H", 6},
    {"NOT 0", 0xFFFF},
    {"NOT 1 EQ 1", 0},
    {"NOT 5 AND 0FH", 0x0A},
    {"NOT NOT 7", 7},
    {"1 OR 2 AND 3", 3},
    {"6 XOR 3", 5},
    {"1 OR 2 XOR 3", 0},
    // Each level left-associative, its operands of the tighter levels only.
    {"-2*3+7", 1},
    {"2+3*4-1", 13},
    {"100/10/5", 2},
    {"1 SHL 2 * 3", 12},
    {"1 EQ 1 EQ 0FFFFH", 0xFFFF},
    {"8 AND NOT 0 OR 1", 9},
    {"NOT -1", 0},
    {"3 - -2 * 2", 7},
    {"0F0H AND 3CH OR 1", 0x31},
    // Relations, words and symbols.
    {"5 EQ 5", 0xFFFF},
    {"5 = 4", 0},
    {"1 NE 2", 0xFFFF},
    {"1 <> 1", 0},
    {"1 LT 2", 0xFFFF},
    {"2 < 1", 0},
    {"2 LE 2", 0xFFFF},
    {"3 <= 2", 0},
    {"3 GT 2", 0xFFFF},
    {"3 > 3", 0},
    {"3 GE 3", 0xFFFF},
    {"2 >= 3", 0},
    // NUL takes the rest of the expression as text.
    {"NUL", 0xFFFF},
    {"NUL   ", 0xFFFF},
    {"NUL X", 0},
    {"NOT NUL X", 0xFFFF},
    {"NUL 1 OR 1", 0},
    // A parenthesized instruction is its first byte.
    {"(DI)", 0xF3},
    {"( di )", 0xF3},
    {"(MVI A,')')", 0x3E},
    {"(DI)+1", 0xF4},
};

TEST(ExtendedExpression, Values) {
    for (const ValueCase& c : kValues) {
        const ExpressionResult result = pellux::extended::evaluateExpression(c.text, context());
        // Checked beside the value because a fault leaves the value 0: without it, a row that
        // expects 0, such as "1 SHL 16", would pass on a failed evaluation.
        EXPECT_FALSE(result.error.has_value()) << c.text;
        EXPECT_EQ(result.value, c.value) << c.text;
    }
}

// Columns count from 0 and the end is one past the last character; an empty range marks a place
// where something is missing.
struct FaultCase {
    std::string text;
    ExpressionFault fault;
    ColumnRange columns;
    bool demandDefined = false;
};

// A division fault spans both operands: in "2+5 MOD (3-3)" from the 5 at column 2 to the end, 13.
// A missing operand or parenthesis is an empty range at the end, so "1+" gives 2 to 2. The row
// with 101 parentheses puts the fault on the last opening one, column 100, so the hundred before
// it are accepted. 65536 is one above the largest 16-bit value.
const FaultCase kFaults[] = {
    {"1/0", ExpressionFault::DivisionByZero, {0, 3}},
    {"2+5 MOD (3-3)", ExpressionFault::DivisionByZero, {2, 13}},
    {"GONE", ExpressionFault::UndefinedName, {0, 4}},
    {"1+GONE", ExpressionFault::UndefinedName, {2, 6}},
    {"S+1", ExpressionFault::SetUsedBeforeSet, {0, 1}},
    {"", ExpressionFault::Syntax, {0, 0}},
    {"1+", ExpressionFault::Syntax, {2, 2}},
    {"(1", ExpressionFault::Syntax, {2, 2}},
    {"1)", ExpressionFault::Syntax, {1, 2}},
    {"1 2", ExpressionFault::Syntax, {2, 3}},
    {"#", ExpressionFault::Syntax, {0, 1}},
    {"DB+1", ExpressionFault::Syntax, {0, 2}},
    {"2 * -3", ExpressionFault::Syntax, {4, 5}},
    {"2 EQ NOT 1", ExpressionFault::Syntax, {5, 8}},
    {"-NOT 1", ExpressionFault::Syntax, {1, 4}},
    {"'AB", ExpressionFault::Syntax, {0, 3}},
    {"(DI", ExpressionFault::Syntax, {3, 3}},
    {"12G", ExpressionFault::BadNumber, {0, 3}},
    {"9O", ExpressionFault::BadNumber, {0, 2}},
    {"1+102B", ExpressionFault::BadNumber, {2, 6}},
    {"65536", ExpressionFault::NumberTooLarge, {0, 5}},
    {"10000H", ExpressionFault::NumberTooLarge, {0, 6}},
    {"''", ExpressionFault::BadCharacterConstant, {0, 2}},
    {"'ABC'", ExpressionFault::BadCharacterConstant, {0, 5}},
    {"1+(JMP X)", ExpressionFault::BadInstruction, {2, 9}},
    {std::string(101, '(') + "1" + std::string(101, ')'), ExpressionFault::TooDeeplyNested, {100, 101}},
    // Where the value decides the layout, a name further down is a fault.
    {"FWD", ExpressionFault::MustBeDefinedBeforeUse, {0, 3}, true},
    {"TABLE+NEW", ExpressionFault::MustBeDefinedBeforeUse, {6, 9}, true},
    {"GONE", ExpressionFault::UndefinedName, {0, 4}, true},
};

TEST(ExtendedExpression, FaultsWithTheirColumns) {
    for (const FaultCase& c : kFaults) {
        const ExpressionResult result = pellux::extended::evaluateExpression(c.text, context(c.demandDefined));
        ASSERT_TRUE(result.error.has_value()) << c.text;
        EXPECT_EQ(result.error->fault, c.fault) << c.text;
        EXPECT_EQ(result.error->columns, c.columns)
            << c.text << " at " << result.error->columns.begin << "-" << result.error->columns.end;
        // A fault yields 0, so a caller sees no half-computed value: "1+GONE" is not left at 1.
        EXPECT_EQ(result.value, 0) << c.text;
        EXPECT_FALSE(pellux::extended::faultMessage(c.fault).empty());
    }
}

TEST(ExtendedExpression, ColumnsAreThoseOfTheLine) {
    const std::string line = " MVI A,1+GONE ; x";
    // The expression takes columns 7 to 13 of the line and GONE stands at 9 to 13. Columns counted
    // from the start of the range would give 2 to 6 instead.
    const ExpressionResult result = pellux::extended::evaluateExpression(line, {7, 13}, context());
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->columns, (ColumnRange{9, 13}));
}

TEST(ExtendedExpression, ForwardNamesAndRegisterNames) {
    struct Case {
        std::string text;
        bool forward, provisional;
        std::optional<ColumnRange> registerName;
    };
    // A forward name marks the result even when its value is settled, as with FWD; provisional is
    // added when the name has no value yet. TABLE/NEW divides by the 0 that NEW holds for now and
    // must still report nothing. With two register names, "1+PSW+A" reports the first, at 2 to 5.
    const Case cases[] = {
        {"TABLE", false, false, std::nullopt},
        {"FWD+1", true, false, std::nullopt},
        {"NEW*2", true, true, std::nullopt},
        {"TABLE/NEW", true, true, std::nullopt},  // no division by zero before NEW has a value
        {"B+1", false, false, ColumnRange{0, 1}},
        {"1+PSW+A", false, false, ColumnRange{2, 5}},
        {"HIGH NEW", true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const ExpressionResult result = pellux::extended::evaluateExpression(c.text, context());
        EXPECT_FALSE(result.error.has_value()) << c.text;
        EXPECT_EQ(result.usesForwardName, c.forward) << c.text;
        EXPECT_EQ(result.provisional, c.provisional) << c.text;
        EXPECT_EQ(result.registerName, c.registerName) << c.text;
    }
}

TEST(ExtendedExpression, OperandsOfASplitLine) {
    struct Case {
        std::string line;
        std::uint16_t value;  // of the last operand
        std::optional<ColumnRange> registerName;
    };
    // In the DB row the quoted comma is an operand of its own, and the 1 behind it is the last one
    // of the first statement. In the LXI row the division comes first: 0-4 halves to 7FFEH, then $
    // at 0100H brings it to 80FEH.
    const Case cases[] = {
        {" MVI A,B+1", 1, ColumnRange{7, 8}},
        {"LOOP: MVI A,HIGH (TABLE + 3) ; high byte", 0x10, std::nullopt},
        {" DB 'A',',',1 ! NOP", 1, std::nullopt},
        {" LXI H,$+(0-4)/2", 0x7FFE + 0x100, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto statements = pellux::extended::splitLine(c.line);
        ASSERT_FALSE(statements.front().operands.empty()) << c.line;
        const ColumnRange last = statements.front().operands.back().columns;
        const ExpressionResult result = pellux::extended::evaluateExpression(c.line, last, context());
        EXPECT_FALSE(result.error.has_value()) << c.line;
        EXPECT_EQ(result.value, c.value) << c.line;
        EXPECT_EQ(result.registerName, c.registerName) << c.line;
    }
}

// A lone term takes a shorter way than a term inside an expression: both
// must give the same result. In "( X )" the term stands in the same
// columns as in "  X  ".
TEST(ExtendedExpression, ALoneTermAsTheSameTermInParentheses) {
    const std::string terms[] = {"TABLE", "table", "Max$Len", "FWD",  "NEW", "S",   "GONE",  "B",      "psw",
                                 "m",     "DB",    "255",     "0FFH", "1$0", "12G", "65536", "10000H", "$"};
    for (const std::string& term : terms) {
        // FWD and NEW are faults with true and values with false, so both settings are needed to
        // compare the two ways on either result.
        for (const bool demandDefined : {false, true}) {
            const std::string lone = "  " + term + "  ";
            const std::string inside = "( " + term + " )";
            const ExpressionResult a = pellux::extended::evaluateExpression(lone, context(demandDefined));
            const ExpressionResult b = pellux::extended::evaluateExpression(inside, context(demandDefined));
            EXPECT_EQ(a.value, b.value) << term;
            EXPECT_EQ(a.usesForwardName, b.usesForwardName) << term;
            EXPECT_EQ(a.provisional, b.provisional) << term;
            EXPECT_EQ(a.registerName, b.registerName) << term;
            ASSERT_EQ(a.error.has_value(), b.error.has_value()) << term;
            if (!a.error) continue;
            EXPECT_EQ(a.error->fault, b.error->fault) << term;
            EXPECT_EQ(a.error->columns, b.error->columns) << term;
        }
    }
}

// Words that look like a lone term but are operators or instructions.
TEST(ExtendedExpression, LoneWordsThatAreNoTerms) {
    struct Case {
        std::string text;
        std::uint16_t value;
        std::optional<ExpressionFault> fault;
    };
    // "$$" is neither the statement address nor a name, although $ alone is a term and $ inside a
    // name is ignored. NUL alone is valid since no text follows it.
    const Case cases[] = {
        {" NUL ", 0xFFFF, std::nullopt},     {"HIGH", 0, ExpressionFault::Syntax}, {"not", 0, ExpressionFault::Syntax},
        {"NOP", 0, ExpressionFault::Syntax}, {"$$", 0, ExpressionFault::Syntax},   {"  ", 0, ExpressionFault::Syntax},
    };
    for (const Case& c : cases) {
        const ExpressionResult result = pellux::extended::evaluateExpression(c.text, context());
        EXPECT_EQ(result.value, c.value) << c.text;
        EXPECT_EQ(result.error.has_value() ? std::optional(result.error->fault) : std::nullopt, c.fault) << c.text;
    }
}

TEST(ExtendedExpression, ParenthesizedInstructionsNeedTheEncoder) {
    // The same text gives F3H when the context carries an encoder; with a null pointer it must be
    // a fault rather than a call through the pointer.
    const ExpressionResult result = pellux::extended::evaluateExpression("(DI)", {kNames, 0, nullptr, false});
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->fault, ExpressionFault::BadInstruction);
}

TEST(ExtendedExpression, BytesThatFit) {
    struct Case {
        std::string text;
        std::uint16_t byte;
        bool fits;
    };
    // A value fits when its high byte is 00H or FFH. -256 is FF00H and fits with the low byte 00H;
    // -257 is FEFFH and does not; 100H has the high byte 01H. NEW+300H comes to 300H for now, yet
    // passes because NEW has no value to judge by.
    const Case cases[] = {
        {"-1", 0xFF, true},     {"0FFH", 0xFF, true},    {"5 EQ 5", 0xFF, true},
        {"0FF00H", 0x00, true}, {"-256", 0x00, true},    {"100H", 0x00, false},
        {"-257", 0xFF, false},  {"0FEFFH", 0xFF, false}, {"NEW+300H", 0x00, true},  // checked once NEW has a value
    };
    for (const Case& c : cases) {
        const ExpressionResult result = pellux::extended::evaluateByte(c.text, {0, c.text.size()}, context());
        // Holds for rows that do not fit too: the low byte is given along with the fault, unlike
        // evaluateExpression, which gives 0.
        EXPECT_EQ(result.value, c.byte) << c.text;
        EXPECT_EQ(!result.error.has_value(), c.fits) << c.text;
        if (!c.fits) {
            ASSERT_TRUE(result.error.has_value());
            EXPECT_EQ(result.error->fault, ExpressionFault::ByteDoesNotFit) << c.text;
            EXPECT_EQ(result.error->columns, (ColumnRange{0, c.text.size()})) << c.text;
        }
    }
}

}  // namespace
