// The operand evaluator: one term or two terms around one operator, the
// number reader in three radixes, character constants and strings, and what
// operandText and operandValue hold afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine_fixture.h"
#include "symbols/cross_reference_recorder.h"
#include "symbols/operand_evaluation.h"
#include "symbols/symbol_table.h"

using pellux::OperandKind;
using pellux::testing::Bytes;
using pellux::testing::CollectingFaults;
using pellux::testing::Engine;
using pellux::testing::Messages;

namespace {

// The value every case starts from, to show which results leave it alone.
constexpr float kPrevious = 99.0f;
const std::string kRange = "Operand more than 16-bits in length";
const std::string kDivision = "Division by zero";
const float kInfinity = INFINITY;

// LAB is a word label, SMALL a byte label; HUGE is beyond the float range.
// 'ABC is a label too, but an operand that opens a quote of more than one
// character is a string or nothing, never a name.
struct Equate {
    const char* label;
    std::string operand;
};
const Equate kLabels[] = {{"LAB", "300"}, {"SMALL", "20"}, {"HUGE", "1" + std::string(40, '0') + "H"}, {"'ABC", "5"}};

// Every use handed to it.
class RecordingUses final : public pellux::CrossReferenceRecorder {
public:
    void labelDefined(std::string_view label) override { records.push_back("L " + std::string(label)); }
    void labelUsed(std::string_view name) override { records.push_back("O " + std::string(name)); }
    std::vector<std::string> records;
};

// The registers and the labels of kLabels, each stored and given its value
// as pass 1 does for an EQU line; then one evaluation after another on the
// same operand, as the lines of a pass do.
class Evaluator {
public:
    Evaluator() {
        pellux::loadRegisterSymbols(symbols, 300);
        for (const Equate& equate : kLabels) {
            pellux::CurrentLine line;
            line.labelField = equate.label;
            pellux::defineLabel(symbols, line, {0.0f, 1}, nullptr);
            EXPECT_TRUE(line.labelStored) << equate.label;
            evaluate(equate.operand);
            pellux::setNewestSymbolValue(symbols, operand.operandValue);
        }
    }

    struct Result {
        bool wrote;
        OperandKind kind;
        float value;
        std::string operandText;
        Messages messages;
    };

    Result evaluate(const std::string& text, float statementAddress = 0.0f,
                    pellux::CrossReferenceRecorder* uses = nullptr) {
        texts_.push_back(text);
        operand.operandText = texts_.back();
        CollectingFaults faults;
        const bool wrote = pellux::evaluateOperand(operand, {symbols, statementAddress, faults, uses});
        return {wrote, operand.operandKind, operand.operandValue, std::string(operand.operandText), faults.take()};
    }

    pellux::SymbolTable symbols;
    pellux::Operand operand;

private:
    std::deque<std::string> texts_;  // what the operand's text views
};

struct Case {
    std::string text;
    OperandKind kind;
    float value;
    std::string textAfter;  // "=": the whole text
    Messages messages;
};

std::string unknown(const std::string& term) { return "Unknown operand type [" + term + "]"; }

const Case kCases[] = {
    // terms
    {"", OperandKind::None, kPrevious, "", {}},
    {"A", OperandKind::Register, 7, "=", {}},
    {"SP", OperandKind::Register, 3, "=", {}},
    {"M", OperandKind::Register, 6, "=", {}},
    {"PSW", OperandKind::Register, 3, "=", {}},
    {"SMALL", OperandKind::Byte, 20, "=", {}},
    {"LAB", OperandKind::Word, 300, "=", {}},
    {"HUGE", OperandKind::Word, kInfinity, "=", {}},
    {"FFH", OperandKind::None, kPrevious, "=", {unknown("FFH")}},
    {"12B", OperandKind::None, kPrevious, "=", {unknown("12B")}},
    {"0AB", OperandKind::None, kPrevious, "=", {unknown("0AB")}},
    {"1G", OperandKind::None, kPrevious, "=", {unknown("1G")}},
    // decimal
    {"10", OperandKind::Byte, 10, "=", {}},
    {"255", OperandKind::Byte, 255, "=", {}},
    {"256", OperandKind::Word, 256, "=", {}},
    {"65535", OperandKind::Word, 65535, "=", {}},
    {"65536", OperandKind::Word, 65536, "=", {kRange}},
    {"16777217", OperandKind::Word, 16777216, "=", {kRange}},  // a tie, to even
    {"0+-65536", OperandKind::Word, -65536, "=", {}},
    {"0+-65537", OperandKind::Word, -65537, "=", {kRange}},
    {"0+--5", OperandKind::Byte, 0, "=", {}},  // a second sign ends the number
    // hexadecimal: 16-bit, then 32-bit two's complement, then the exact value
    {"0FFH", OperandKind::Byte, 255, "=", {}},
    {"100H", OperandKind::Word, 256, "=", {}},
    {"7FFFH", OperandKind::Word, 32767, "=", {}},
    {"8000H", OperandKind::Word, -32768, "=", {}},
    {"0FFFFH", OperandKind::Word, -1, "=", {}},
    {"00000FFFFH", OperandKind::Word, -1, "=", {}},
    {"10000H", OperandKind::Word, 65536, "=", {kRange}},
    {"0FFFFFFFFH", OperandKind::Word, -1, "=", {}},
    {"80000000H", OperandKind::Word, -2147483648.0f, "=", {kRange}},
    {"123456789H", OperandKind::Word, 4886718464.0f, "=", {kRange}},
    {"0FFFFFFFFFFFFFFFFFFFFH", OperandKind::Word, 1208925819614629174706176.0f, "=", {kRange}},  // 2^80
    {"10000010000000000H", OperandKind::Word, 18446744073709551616.0f, "=", {kRange}},           // 2^64 + 2^40: a tie
    {"10000010000000001H", OperandKind::Word, 18446746272732807168.0f, "=", {kRange}},           // just above it
    {"1" + std::string(32, '0') + "H", OperandKind::Word, kInfinity, "=", {kRange}},
    // binary: up to 24 digits exact, longer ones rounded once
    {"1010B", OperandKind::Byte, 10, "=", {}},
    {"0B", OperandKind::Byte, 0, "=", {}},
    {std::string(24, '1') + "B", OperandKind::Word, 16777215, "=", {kRange}},
    {"1" + std::string(23, '0') + "11B", OperandKind::Word, 33554436, "=", {kRange}},  // 2^25 + 3
    // character constants and strings
    {"'A'", OperandKind::Byte, 65, "=", {}},
    {"'a'", OperandKind::Byte, 97, "=", {}},
    {"'+'", OperandKind::Byte, 43, "=", {}},
    {"'''", OperandKind::Byte, 39, "=", {}},
    {"'A'+1", OperandKind::Byte, 66, "=", {}},
    {"'AB'", OperandKind::String, kPrevious, "=", {}},
    {"''", OperandKind::String, kPrevious, "=", {}},
    {"'", OperandKind::String, kPrevious, "=", {}},
    {"'AB'+1", OperandKind::None, kPrevious, "=", {unknown("'AB'+1")}},
    {"'ABC", OperandKind::None, kPrevious, "=", {unknown("'ABC")}},
    {"'A", OperandKind::None, kPrevious, "=", {unknown("'A")}},
    {"1+'AB'", OperandKind::String, 1, "=", {}},
    // one operator; the right side is one term
    {"-5", OperandKind::None, kPrevious, "", {unknown("")}},
    {"5+", OperandKind::None, 5, "", {unknown("")}},
    {"0-5", OperandKind::Word, -5, "=", {}},
    {"1+2+3", OperandKind::Byte, 3, "=", {}},
    {"1+2*3", OperandKind::None, 1, "2*3", {unknown("2*3")}},
    {"A+1", OperandKind::Register, 7, "=", {}},
    {"1+A", OperandKind::Register, 7, "=", {}},
    {"X+1", OperandKind::None, kPrevious, "X", {unknown("X")}},
    {"1+X", OperandKind::None, 1, "X", {unknown("X")}},
    {"0FFFFH+1", OperandKind::Byte, 0, "=", {}},
    {"LAB-SMALL", OperandKind::Word, 280, "=", {}},
    {"SMALL*2", OperandKind::Byte, 40, "=", {}},
    {"65535*65535", OperandKind::Word, 4294836224.0f, "=", {}},
    {"7/2", OperandKind::Byte, 3.5f, "=", {}},
    {"1/3", OperandKind::Byte, 1.0f / 3.0f, "=", {}},
    // @: remainder towards the nearest multiple, ties to even
    {"9@4", OperandKind::Byte, 1, "=", {}},
    {"10@4", OperandKind::Byte, 2, "=", {}},
    {"7@2", OperandKind::Word, -1, "=", {}},
    {"11@4", OperandKind::Word, -1, "=", {}},
    {"40000@1", OperandKind::Byte, 0, "=", {}},   // quotient beyond 16 bits
    {"65535@2", OperandKind::Word, -1, "=", {}},  // 32767.5 goes to 32768
    // division by zero
    {"1/0", OperandKind::Byte, 0, "=", {kDivision}},
    {"5@0", OperandKind::Byte, 0, "=", {kDivision}},
    {"0/0", OperandKind::Byte, 0, "=", {kDivision}},
    {"LAB/-0", OperandKind::Byte, 0, "=", {kDivision}},
    // results that are NaN count as 0; -0 is a byte
    {"HUGE-HUGE", OperandKind::Byte, 0, "=", {}},
    {"HUGE*0", OperandKind::Byte, 0, "=", {}},
    {"HUGE/HUGE", OperandKind::Byte, 0, "=", {}},
    {"HUGE@HUGE", OperandKind::Word, kInfinity, "=", {}},  // q = 0, q * R = 0: L
    // q * R is a step of its own: 0 * inf gives 0, so L @ inf is L
    {"12@8901234567121234567890123456789000000000000000000001144647670", OperandKind::Byte, 12, "=", {kRange}},
    {"LAB@HUGE", OperandKind::Word, 300, "=", {}},
    {"HUGE+1", OperandKind::Word, kInfinity, "=", {}},
    {"0*0FFFFH", OperandKind::Byte, -0.0f, "=", {}},
};

TEST(OperandEvaluation, KindValueTextAndMessages) {
    for (const Case& c : kCases) {
        Evaluator evaluator;
        evaluator.evaluate("99");
        auto result = evaluator.evaluate(c.text);
        const std::string textAfter = c.textAfter == "=" ? c.text : c.textAfter;
        EXPECT_EQ(result.kind, c.kind) << c.text;
        EXPECT_EQ(result.value, c.value) << c.text;
        EXPECT_EQ(std::signbit(result.value), std::signbit(c.value)) << c.text;
        EXPECT_EQ(result.operandText, textAfter) << c.text;
        EXPECT_EQ(result.messages, c.messages) << c.text;
        // No case computes the previous value, so it stays exactly where the
        // evaluation says it wrote none.
        EXPECT_EQ(result.wrote, c.value != kPrevious) << c.text;
    }
}

TEST(OperandEvaluation, TellsWhetherItWroteTheValue) {
    struct WriteCase {
        const char* text;
        bool wrote;
        float value;  // kPrevious: left alone
    };
    const WriteCase cases[] = {
        // nothing to evaluate
        {"", false, kPrevious},
        // texts
        {"'AB'", false, kPrevious},
        {"''", false, kPrevious},
        {"'", false, kPrevious},
        // unknown terms, alone or on the left
        {"X", false, kPrevious},
        {"FFH", false, kPrevious},
        {"'ABC", false, kPrevious},
        {"'AB'+1", false, kPrevious},
        {"X+1", false, kPrevious},
        {"-5", false, kPrevious},
        // numbers, out of range too
        {"12", true, 12},
        {"0FFH", true, 255},
        {"101B", true, 5},
        {"65536", true, 65536},
        // labels and registers
        {"LAB", true, 300},
        {"SMALL", true, 20},
        {"A", true, 7},
        {"PSW", true, 3},
        {"A+1", true, 7},
        // "$" and characters
        {"$", true, 4660},
        {"'A'", true, 65},
        {"'A'+1", true, 66},
        // arithmetic, a division by zero too
        {"LAB-SMALL", true, 280},
        {"$+1", true, 4661},
        {"1/0", true, 0},
        // a right term that fails keeps the left term's value
        {"5+", true, 5},
        {"1+X", true, 1},
        {"1+'AB'", true, 1},
    };
    for (const WriteCase& c : cases) {
        Evaluator evaluator;
        evaluator.evaluate("99");
        const auto result = evaluator.evaluate(c.text, 0x1234);
        EXPECT_EQ(result.wrote, c.wrote) << c.text;
        EXPECT_EQ(result.value, c.value) << c.text;
    }
}

TEST(OperandEvaluation, UsesOfLabelsGoToTheRecorder) {
    Evaluator evaluator;
    RecordingUses uses;
    evaluator.evaluate("LAB+SMALL", 0, &uses);
    evaluator.evaluate("A", 0, &uses);      // a register: no record
    evaluator.evaluate("X", 0, &uses);      // unknown: no record
    evaluator.evaluate("A+LAB", 0, &uses);  // the register is the operand; LAB is not read
    evaluator.evaluate("X+LAB", 0, &uses);  // a failed left term ends the evaluation
    evaluator.evaluate("1+LAB", 0, &uses);
    evaluator.evaluate("SMALL", 0, nullptr);  // no recorder handed over
    EXPECT_EQ(uses.records, (std::vector<std::string>{"O LAB", "O SMALL", "O LAB"}));
}

// Pass 1 marks the line of a fault and shows nothing.
TEST(OperandEvaluation, NothingIsReportedInPass1) {
    Evaluator evaluator;
    for (const char* text : {"X", "1/0", "65536", "'AB"}) {
        pellux::CurrentLine line;
        pellux::LineMarker pass1(line);
        const std::string owned = text;
        evaluator.operand.operandText = owned;
        pellux::evaluateOperand(evaluator.operand, {evaluator.symbols, 0.0f, pass1, nullptr});
        EXPECT_TRUE(line.lineHasError) << text;
    }
    // In a whole run the operands of directives are evaluated in both passes,
    // but each fault is shown once, by pass 2; a label defined later is
    // unknown only in pass 1, which shows nothing.
    Engine engine;
    auto lines = engine.assemble(" DB X\n DB 1/0\n DW 65536\nQ EQU 'AB\nX EQU 1\n END\n");
    const Messages expected[] = {{}, {kDivision}, {kRange}, {"Unknown operand type ['AB]"}, {}, {}};
    ASSERT_EQ(lines.size(), std::size(expected));
    std::size_t shown = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].messages, expected[i]) << i;
        shown += expected[i].size();
    }
    std::size_t rows = 0;
    for (std::size_t at = 0; (at = engine.consoleText().find("****", at)) != std::string::npos; at += 4) ++rows;
    EXPECT_EQ(rows, shown) << engine.consoleText();
    EXPECT_EQ(lines[0].bytes, Bytes{0x01});
}

TEST(OperandEvaluation, DollarIsTheAddressOfTheStatement) {
    Engine engine;
    auto lines = engine.assemble(" MVI A,$+1\n ORG 100H\n JMP $\n ORG 10H\n DB $,$+1,$\n DW $,$\n");
    EXPECT_EQ(lines[0].bytes, (Bytes{0x3E, 0x01}));
    EXPECT_EQ(lines[2].bytes, (Bytes{0xC3, 0x00, 0x01}));
    EXPECT_EQ(lines[4].bytes, (Bytes{0x10, 0x11, 0x10}));
    EXPECT_EQ(lines[5].bytes, (Bytes{0x13, 0x00, 0x13, 0x00}));
}

TEST(OperandEvaluation, ALabelNamedDollarHidesTheLocationCounter) {
    Engine engine;
    auto lines = engine.assemble("$ EQU 7\n ORG 20H\n MVI A,$\n");
    EXPECT_EQ(lines[2].bytes, (Bytes{0x3E, 0x07}));
}

}  // namespace
