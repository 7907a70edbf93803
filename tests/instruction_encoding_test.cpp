// The instruction encoder: every instruction form of the 8080/8085 against an
// opcode map written out here, then the faults of each operand class with the
// bytes that stand in for a faulty line.
#include <gtest/gtest.h>

#include <set>

#include "engine_fixture.h"
#include "statement_table.h"

using pellux::ListingMode;
using pellux::testing::assemblesAsRow;
using pellux::testing::Bytes;
using pellux::testing::Engine;
using pellux::testing::Messages;
using pellux::testing::StatementRow;

namespace {

// The Intel 8080/8085 opcode map, row by row; "" is an unused opcode. D8
// stands for an immediate byte, D16 for a word. The quarter 00H-3FH and the
// quarter C0H-FFH are written out; the register blocks 40H-BFH between them
// follow from the register order.
// clang-format off
const char* const kOpcodesFrom00[64] = {
    // 0x
    "NOP", "LXI B,D16", "STAX B", "INX B", "INR B", "DCR B", "MVI B,D8", "RLC",
    "", "DAD B", "LDAX B", "DCX B", "INR C", "DCR C", "MVI C,D8", "RRC",
    // 1x
    "", "LXI D,D16", "STAX D", "INX D", "INR D", "DCR D", "MVI D,D8", "RAL",
    "", "DAD D", "LDAX D", "DCX D", "INR E", "DCR E", "MVI E,D8", "RAR",
    // 2x
    "RIM", "LXI H,D16", "SHLD D16", "INX H", "INR H", "DCR H", "MVI H,D8", "DAA",
    "", "DAD H", "LHLD D16", "DCX H", "INR L", "DCR L", "MVI L,D8", "CMA",
    // 3x
    "SIM", "LXI SP,D16", "STA D16", "INX SP", "INR M", "DCR M", "MVI M,D8", "STC",
    "", "DAD SP", "LDA D16", "DCX SP", "INR A", "DCR A", "MVI A,D8", "CMC",
};
// clang-format on

// clang-format off
const char* const kOpcodesFromC0[64] = {
    // Cx
    "RNZ", "POP B", "JNZ D16", "JMP D16", "CNZ D16", "PUSH B", "ADI D8", "RST 0",
    "RZ", "RET", "JZ D16", "", "CZ D16", "CALL D16", "ACI D8", "RST 1",
    // Dx
    "RNC", "POP D", "JNC D16", "OUT D8", "CNC D16", "PUSH D", "SUI D8", "RST 2",
    "RC", "", "JC D16", "IN D8", "CC D16", "", "SBI D8", "RST 3",
    // Ex
    "RPO", "POP H", "JPO D16", "XTHL", "CPO D16", "PUSH H", "ANI D8", "RST 4",
    "RPE", "PCHL", "JPE D16", "XCHG", "CPE D16", "", "XRI D8", "RST 5",
    // Fx
    "RP", "POP PSW", "JP D16", "DI", "CP D16", "PUSH PSW", "ORI D8", "RST 6",
    "RM", "SPHL", "JM D16", "EI", "CM D16", "", "CPI D8", "RST 7",
};
// clang-format on

// Every form of the map with concrete operands: 5AH as the byte, 1234H as
// the word. 40H-BFH: MOV d,s and the ALU group, registers in code order.
// Each assembles without a message, listed with its bytes, and moves the
// counter by its length alone in both passes.
std::vector<StatementRow> allForms() {
    static const char* const kRegisters[] = {"B", "C", "D", "E", "H", "L", "M", "A"};
    static const char* const kAlu[] = {"ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"};
    std::vector<StatementRow> forms;
    for (int op = 0; op < 256; ++op) {
        const auto code = static_cast<std::uint8_t>(op);
        std::string text;
        if (op < 0x40) {
            text = kOpcodesFrom00[op];
        } else if (op < 0x80) {
            text = op == 0x76 ? "HLT" : std::string("MOV ") + kRegisters[(op >> 3) & 7] + "," + kRegisters[op & 7];
        } else if (op < 0xC0) {
            text = std::string(kAlu[(op >> 3) & 7]) + " " + kRegisters[op & 7];
        } else {
            text = kOpcodesFromC0[op - 0xC0];
        }
        if (text.empty()) continue;
        if (auto at = text.find("D16"); at != std::string::npos) {
            forms.push_back({text.replace(at, 3, "1234H"), {code, 0x34, 0x12}, {}, ListingMode::AddressAndBytes});
        } else if (auto at8 = text.find("D8"); at8 != std::string::npos) {
            forms.push_back({text.replace(at8, 2, "5AH"), {code, 0x5A}, {}, ListingMode::AddressAndBytes});
        } else {
            forms.push_back({text, {code}, {}, ListingMode::AddressAndBytes});
        }
    }
    forms.push_back({"MOV M,M", {0x76}, {}, ListingMode::AddressAndBytes});  // the HLT slot of the map
    return forms;
}

TEST(InstructionForms, TheMapCoversTheEightyInstructions) {
    std::set<std::string> mnemonics;
    for (const StatementRow& form : allForms()) mnemonics.insert(form.statement.substr(0, form.statement.find(' ')));
    EXPECT_EQ(mnemonics.size(), 80u);
}

TEST(InstructionForms, EveryFormAssemblesToItsOpcodeMapBytes) {
    for (const StatementRow& form : allForms()) EXPECT_TRUE(assemblesAsRow(form));
}

const std::string kBadRegister = "Incorrect register definition in operand";
const std::string kBadDestination = "Incorrect destination register specified";
const std::string kBadPair = "Invalid register pair specified";
const std::string kTooLarge = "Operand value too large for 1-byte";
const std::string kTooMany = "Too many operands";
const std::string kRange = "Operand not within range of 0 to 7";

// Each statement is assembled on its own in a fresh run, so an empty field
// repeats the value 0 that nothing has replaced yet. The counter moves by
// the length of the instruction, faulty or not.
const StatementRow kFaultRows[] = {
    // class 1: the byte is computed from the values, also after a fault
    {"MOV A,M", {0x7E}, {}},
    {"MOV SP,A", {0x5F}, {}},
    {"MOV A,5", {0x7D}, {kBadRegister}},
    {"MOV A,B,C", {0x78}, {}},
    {"MOV A", {0x7F}, {kBadRegister}},
    {"MOV 300,A", {0xA7}, {kBadRegister}},                            // 64 + 8*300 + 7 = 2471, low 8 bits
    {"MOV A,X", {0x7F}, {"Unknown operand type [X]", kBadRegister}},  // X repeats A
    // class 2
    {"MVI M,0FFH", {0x36, 0xFF}, {}},
    {"MVI A,'A'", {0x3E, 0x41}, {}},
    {"MVI A,'a'", {0x3E, 0x61}, {}},
    {"MVI A,0-1", {0x3E, 0x00}, {kTooLarge}},
    {"MVI A,256", {0x3E, 0x00}, {kTooLarge}},
    {"MVI A", {0x3E, 0x00}, {kTooLarge}},
    {"MVI A,B", {0x3E, 0x00}, {kTooLarge}},
    {"MVI A,'AB'", {0x3E, 0x00}, {kTooLarge}},
    {"MVI A,X", {0x3E, 0x00}, {"Unknown operand type [X]", kTooLarge}},
    {"MVI 5,3", {0x00, 0x00}, {kBadDestination}},
    {"MVI X,3", {0x00, 0x00}, {"Unknown operand type [X]", kBadDestination}},
    {"MVI A,7/2", {0x3E, 0x04}, {}},
    {"MVI A,5/2", {0x3E, 0x02}, {}},
    {"MVI A,511/2", {0x3E, 0x00}, {}},  // 255.5 is a byte and goes to 256
    {"INR A,B", {0x3C}, {}},
    {"DCR M", {0x35}, {}},
    {"INR 5", {0x00}, {kBadDestination}},
    {"DCR", {0x00}, {kBadDestination}},
    // class 3
    {"LXI H,1234H", {0x21, 0x34, 0x12}, {}},
    {"LXI SP,0FFFFH", {0x31, 0xFF, 0xFF}, {}},
    {"LXI H,0-1", {0x21, 0xFF, 0xFF}, {}},
    {"LXI B,'A'", {0x01, 0x41, 0x00}, {}},
    {"LXI D,65535*65535", {0x11, 0x00, 0x00}, {}},  // 4294836224 in float32, low 16 bits 0
    {"LXI H", {0x21, 0x04, 0x00}, {"Missing 2nd operand"}},
    {"LXI PSW,1", {0x01, 0x03, 0x00}, {kBadPair, kTooMany}},
    {"LXI PSW", {0x01, 0x03, 0x00}, {kBadPair}},
    {"LXI", {0x01, 0x00, 0x00}, {kBadPair, "Missing operand"}},
    {"LXI 1234H", {0x01, 0x34, 0x12}, {kBadPair}},
    {"DAD PSW", {0x09}, {kBadPair}},
    {"DAD B,D", {0x09}, {}},
    {"INX", {0x03}, {kBadPair}},
    {"DCX A,B", {0x0B}, {kBadPair, kTooMany}},
    // class 4
    {"JMP 1234H", {0xC3, 0x34, 0x12}, {}},
    {"JMP A", {0xC3, 0x07, 0x00}, {}},
    {"JMP 0-2", {0xC3, 0xFE, 0xFF}, {}},
    {"JMP", {0xC3, 0x00, 0x00}, {"Missing operand"}},
    {"CALL 1,2", {0xCD, 0x01, 0x00}, {kTooMany}},
    {"IN 100H", {0xDB, 0x00}, {kTooLarge}},
    {"OUT 'A'", {0xD3, 0x41}, {}},
    {"ADI", {0xC6, 0x00}, {"Missing operand", kTooLarge}},
    {"ADI 1,2", {0xC6, 0x01}, {kTooMany}},
    {"NOP 5", {0x00}, {}},
    {"NOP X", {0x00}, {"Unknown operand type [X]"}},
    {"NOP 1,2", {0x00}, {kTooMany}},
    // class 5
    {"LDAX B", {0x0A}, {}},
    {"STAX D", {0x12}, {}},
    {"LDAX H", {0x2A}, {kBadPair}},
    {"LDAX SP", {0x3A}, {kBadPair}},
    {"STAX PSW", {0x42}, {kBadPair}},
    {"LDAX X", {0x5A}, {"Unknown operand type [X]", kBadPair}},
    {"LDAX B,D", {0x0A}, {kTooMany}},
    // class 6
    {"ADD M", {0x86}, {}},
    {"CMP A", {0xBF}, {}},
    {"ADD 5", {0x85}, {kBadRegister}},
    {"ADD 300", {0xAC}, {kBadRegister}},  // 128 + 300 = 428, low 8 bits
    {"SUB B,C", {0x90}, {kTooMany}},
    // class 7: the value decides, not the kind
    {"RST 7", {0xFF}, {}},
    {"RST A", {0xFF}, {}},
    {"RST 8", {0xC7}, {kRange}},
    {"RST 0-1", {0xC7}, {kRange}},
    {"RST 7/2", {0xE3}, {}},   // 199 + 28
    {"RST 15/2", {0x03}, {}},  // 199 + 60 = 259, low 8 bits
    {"RST", {0xC7}, {}},       // no evaluation before: the value is still 0
    {"RST 1,2", {0xCF}, {kTooMany}},
    // class 8
    {"PUSH PSW", {0xF5}, {}},
    {"POP H", {0xE1}, {}},
    {"PUSH SP", {0xC5}, {kBadPair}},
    {"POP X", {0xC1}, {"Unknown operand type [X]", kBadPair}},
    {"POP", {0xC1}, {kBadPair}},
    {"PUSH B,D", {0xC5}, {kTooMany}},
};

TEST(EncoderFaults, ReportInOrderAndKeepTheLineLength) {
    for (const StatementRow& row : kFaultRows) EXPECT_TRUE(assemblesAsRow(row));
}

TEST(EncoderFaults, AnUnknownMnemonicIsReportedInPass2OnlyAndYieldsNothing) {
    Engine engine;
    auto lines = engine.assemble(" NOP\n FOO 1,2\n NOP\n");
    EXPECT_EQ(lines[1].bytes, Bytes{});
    EXPECT_EQ(lines[1].messages, Messages{"Syntax Error: FOO unknown op-code"});
    EXPECT_EQ(lines[1].mode, ListingMode::SourceOnly);
    EXPECT_EQ(lines[1].locationCounter, 1.0f);
    EXPECT_EQ(lines[2].addressBefore, 1.0f);
}

TEST(EncoderFaults, EmptyOperandsRepeatTheValueTheLastEvaluationLeft) {
    // The second line's fields are empty; the value comes from line 1's last
    // operand (2), also for the first operand of RST.
    Engine engine;
    auto lines = engine.assemble(" MVI A,2\n RST\n LXI H\n");
    EXPECT_EQ(lines[1].bytes, (Bytes{0xD7}));
    EXPECT_EQ(lines[1].messages, Messages{});
    EXPECT_EQ(lines[2].bytes, (Bytes{0x21, 0x04, 0x00}));
}

TEST(EncoderFaults, OperandsAreNotEvaluatedInPass1) {
    // A forward jump costs three bytes in pass 1 too: no phase error behind it.
    Engine engine;
    auto lines = engine.assemble(" JMP LAB\n IN PORT\nLAB: NOP\nPORT EQU 7\n");
    EXPECT_EQ(lines[0].bytes, (Bytes{0xC3, 0x05, 0x00}));
    EXPECT_EQ(lines[1].bytes, (Bytes{0xDB, 0x07}));
    EXPECT_EQ(lines[2].messages, Messages{});
}

}  // namespace
