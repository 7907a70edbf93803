// The operand evaluator: one term or two terms around one operator, the
// number reader in three radixes, character constants and strings, and what
// operandText and operandValue hold afterwards.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

using pellux::OperandKind;
using pellux::testing::Bytes;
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
const std::string kLabels =
    "LAB EQU 300\nSMALL EQU 20\nHUGE EQU 1" + std::string(40, '0') + "H\n'ABC EQU 5\n";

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
    {"10000010000000000H", OperandKind::Word, 18446744073709551616.0f, "=", {kRange}},  // 2^64 + 2^40: a tie
    {"10000010000000001H", OperandKind::Word, 18446746272732807168.0f, "=", {kRange}},  // just above it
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
    {"40000@1", OperandKind::Byte, 0, "=", {}},      // quotient beyond 16 bits
    {"65535@2", OperandKind::Word, -1, "=", {}},     // 32767.5 goes to 32768
    // division by zero
    {"1/0", OperandKind::Byte, 0, "=", {kDivision}},
    {"5@0", OperandKind::Byte, 0, "=", {kDivision}},
    {"0/0", OperandKind::Byte, 0, "=", {kDivision}},
    {"LAB/-0", OperandKind::Byte, 0, "=", {kDivision}},
    // results that are NaN count as 0; -0 is a byte
    {"HUGE-HUGE", OperandKind::Byte, 0, "=", {}},
    {"HUGE*0", OperandKind::Byte, 0, "=", {}},
    {"HUGE/HUGE", OperandKind::Byte, 0, "=", {}},
    {"HUGE@HUGE", OperandKind::Byte, 0, "=", {}},
    {"HUGE+1", OperandKind::Word, kInfinity, "=", {}},
    {"0*0FFFFH", OperandKind::Byte, -0.0f, "=", {}},
};

TEST(OperandEvaluation, KindValueTextAndMessages) {
    for (const Case& c : kCases) {
        Engine engine;
        engine.assemble(kLabels);
        engine.evaluate("99");
        auto result = engine.evaluate(c.text);
        const std::string textAfter = c.textAfter == "=" ? c.text : c.textAfter;
        EXPECT_EQ(result.kind, c.kind) << c.text;
        EXPECT_EQ(result.value, c.value) << c.text;
        EXPECT_EQ(std::signbit(result.value), std::signbit(c.value)) << c.text;
        EXPECT_EQ(result.operandText, textAfter) << c.text;
        EXPECT_EQ(result.messages, c.messages) << c.text;
    }
}

TEST(OperandEvaluation, NothingIsReportedInPass1) {
    Engine engine;
    engine.state.run.pass = 1;
    for (const char* text : {"X", "1/0", "65536", "'AB"}) {
        engine.state.line.operandText = text;
        pellux::evaluateOperand(engine.state);
        EXPECT_EQ(engine.messages(), Messages{}) << text;
    }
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
