// The opcode table and its lookup through a hash, which must know exactly
// the table's own mnemonics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/opcode_table.h"
#include "engine_fixture.h"

using pellux::testing::Bytes;
using pellux::testing::Engine;
using pellux::testing::Messages;

namespace {

// The 80 instructions and 8 directives; sorted by character codes they give
// the order of the rows.
std::vector<std::string> mnemonicsInRowOrder() {
    std::vector<std::string> names = {
        "ACI",  "ADC",  "ADD", "ADI",  "ANA", "ANI",  "CALL", "CC",    "CM",    "CMA",  "CMC", "CMP",  "CNC",
        "CNZ",  "CP",   "CPE", "CPI",  "CPO", "CZ",   "DAA",  "DAD",   "DCR",   "DCX",  "DI",  "EI",   "HLT",
        "IN",   "INR",  "INX", "JC",   "JM",  "JMP",  "JNC",  "JNZ",   "JP",    "JPE",  "JPO", "JZ",   "LDA",
        "LDAX", "LHLD", "LXI", "MOV",  "MVI", "NOP",  "ORA",  "ORI",   "OUT",   "PCHL", "POP", "PUSH", "RAL",
        "RAR",  "RC",   "RET", "RIM",  "RLC", "RM",   "RNC",  "RNZ",   "RP",    "RPE",  "RPO", "RRC",  "RST",
        "RZ",   "SBB",  "SBI", "SHLD", "SIM", "SPHL", "STA",  "STAX",  "STC",   "SUB",  "SUI", "XCHG", "XRA",
        "XRI",  "XTHL", "DB",  "DW",   "DS",  "ORG",  "END",  "TITLE", "EJECT", "EQU"};
    std::sort(names.begin(), names.end());
    return names;
}

// The row of a text by a plain scan of the table, to check the hash by.
const pellux::Opcode* scannedRow(std::string_view text) {
    for (const pellux::Opcode& row : pellux::kOpcodes)
        if (row.mnemonic == text) return &row;
    return nullptr;
}

TEST(OpcodeTable, HoldsEightyEightRows) {
    EXPECT_EQ(pellux::kOpcodes.size(), 88u);
    // A text outside the table assembles to nothing, with the fault.
    Engine engine;
    const auto line = engine.line("ZZZ");
    EXPECT_EQ(line.bytes, Bytes{});
    EXPECT_EQ(line.locationCounter, 0.0f);
    EXPECT_EQ(line.messages, Messages{"Syntax Error: ZZZ unknown op-code"});
}

TEST(OpcodeTable, EveryMnemonicIsFoundAtItsOwnRow) {
    const auto names = mnemonicsInRowOrder();
    ASSERT_EQ(names.size(), pellux::kOpcodes.size());
    for (std::size_t index = 0; index < names.size(); ++index) {
        const pellux::Opcode* row = pellux::findOpcode(names[index]);
        ASSERT_NE(row, nullptr) << names[index];
        // The rows keep the order of the character codes.
        EXPECT_EQ(row, &pellux::kOpcodes[index]) << names[index];
        EXPECT_EQ(row->mnemonic, names[index]);
    }
}

// The hash answers exactly as a scan of the table: near misses, texts too
// long for a key and texts with bytes of no mnemonic included.
TEST(OpcodeTable, LookupAgreesWithAScanOfTheTable) {
    std::vector<std::string> texts = mnemonicsInRowOrder();
    for (const char* miss : {"AAA", "ZZZ", "JNE", "MO", "MOVE", "***", "mov", "", "A", "CALLS", "EJECTS", "TITLES",
                             "LONGMNEMONIC", "DB\x01", "J", "XTHLX", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF"})
        texts.push_back(miss);
    texts.push_back(std::string("DB\0", 3));
    texts.push_back(std::string("\0", 1));
    for (const std::string& text : texts) EXPECT_EQ(pellux::findOpcode(text), scannedRow(text)) << text;
}

TEST(OpcodeTable, DirectivesHaveLengthZeroAndTheirCode) {
    const std::pair<const char*, pellux::DirectiveCode> directives[] = {
        {"DB", pellux::DirectiveCode::DB},       {"DW", pellux::DirectiveCode::DW},
        {"DS", pellux::DirectiveCode::DS},       {"ORG", pellux::DirectiveCode::ORG},
        {"END", pellux::DirectiveCode::END},     {"TITLE", pellux::DirectiveCode::TITLE},
        {"EJECT", pellux::DirectiveCode::EJECT}, {"EQU", pellux::DirectiveCode::EQU}};
    for (const auto& [name, code] : directives) {
        const pellux::Opcode* row = pellux::findOpcode(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->length, 0) << name;
        EXPECT_EQ(row->instructionClass, pellux::InstructionClass::Directive) << name;
        EXPECT_EQ(row->base, static_cast<int>(code)) << name;
    }
    // Every other row is an instruction of one to three bytes.
    for (const pellux::Opcode& row : pellux::kOpcodes) {
        if (row.instructionClass == pellux::InstructionClass::Directive) continue;
        EXPECT_GE(row.length, 1) << row.mnemonic;
        EXPECT_LE(row.length, 3) << row.mnemonic;
    }
}

TEST(OpcodeTable, TextsOutsideTheTableAreNotFound) {
    for (const char* text : {"AAA", "ZZZ", "JNE", "CMX", "MO", "MOVE", "***", "mov", "JZZ", "A"})
        EXPECT_EQ(pellux::findOpcode(text), nullptr) << text;
}

}  // namespace
