// The opcode table and its lookup: seven probes of shrinking step and an
// upward scan, which finds every row only because of the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encoding/opcode_table.h"
#include "engine_fixture.h"

using pellux::testing::Bytes;
using pellux::testing::Engine;
using pellux::testing::Messages;

namespace {

// The 80 instructions and 8 directives; sorted by character codes they give
// the slot order.
std::vector<std::string> mnemonicsInSlotOrder() {
    std::vector<std::string> names = {
        "ACI",  "ADC",  "ADD", "ADI", "ANA",  "ANI",  "CALL", "CC",  "CM",   "CMA",  "CMC",  "CMP",  "CNC",
        "CNZ",  "CP",   "CPE", "CPI", "CPO",  "CZ",   "DAA",  "DAD", "DCR",  "DCX",  "DI",   "EI",   "HLT",
        "IN",   "INR",  "INX", "JC",  "JM",   "JMP",  "JNC",  "JNZ", "JP",   "JPE",  "JPO",  "JZ",   "LDA",
        "LDAX", "LHLD", "LXI", "MOV", "MVI",  "NOP",  "ORA",  "ORI", "OUT",  "PCHL", "POP",  "PUSH", "RAL",
        "RAR",  "RC",   "RET", "RIM", "RLC",  "RM",   "RNC",  "RNZ", "RP",   "RPE",  "RPO",  "RRC",  "RST",
        "RZ",   "SBB",  "SBI", "SHLD", "SIM", "SPHL", "STA",  "STAX", "STC", "SUB",  "SUI",  "XCHG", "XRA",
        "XRI",  "XTHL", "DB",  "DW",  "DS",   "ORG",  "END",  "TITLE", "EJECT", "EQU"};
    std::sort(names.begin(), names.end());
    return names;
}

pellux::OpcodeTable loadedTable() {
    pellux::OpcodeTable table;
    pellux::loadOpcodeTable(table);
    return table;
}

// What a lookup finds, with the row it names.
struct Found {
    bool found;
    int index;
    std::string mnemonic;
    int length;
};

Found lookup(const pellux::OpcodeTable& table, const std::string& mnemonic) {
    const pellux::OpcodeLookup result = pellux::lookupOpcode(table, mnemonic);
    const auto slot = static_cast<std::size_t>(result.opcodeIndex);
    return {result.opcodeFound, result.opcodeIndex, table.opcodeMnemonics[slot], table.lengthAt(result.opcodeIndex)};
}

TEST(OpcodeTable, HoldsEightyEightRowsAndTheTerminator) {
    const pellux::OpcodeTable table = loadedTable();
    EXPECT_EQ(table.opcodeCount, 88);
    // The terminator is never found, by either search or by the hash.
    EXPECT_FALSE(pellux::lookupOpcode(table, "***").opcodeFound);
    EXPECT_FALSE(pellux::searchOpcodeByProbes(table, "***").opcodeFound);
    EXPECT_EQ(pellux::slotOfMnemonic("***"), 0);
    // A text after every mnemonic stops past the last row, on a row of no
    // length, and a line of it assembles to nothing.
    const Found past = lookup(table, "ZZZ");
    EXPECT_FALSE(past.found);
    EXPECT_EQ(past.index, table.opcodeCount + 1);
    EXPECT_EQ(past.length, 0);
    Engine engine;
    const auto line = engine.line("ZZZ");
    EXPECT_EQ(line.bytes, Bytes{});
    EXPECT_EQ(line.locationCounter, 0.0f);
    EXPECT_EQ(line.messages, Messages{"Syntax Error: ZZZ unknown op-code"});
}

TEST(OpcodeTable, EveryMnemonicIsFoundAtItsOwnSlot) {
    const pellux::OpcodeTable table = loadedTable();
    const auto names = mnemonicsInSlotOrder();
    ASSERT_EQ(names.size(), 88u);
    int previous = 0;
    for (const std::string& name : names) {
        const Found result = lookup(table, name);
        EXPECT_TRUE(result.found) << name;
        // The row found is the mnemonic's own, and the rows keep the order
        // of the character codes, which the probe search relies on.
        EXPECT_EQ(result.mnemonic, name);
        EXPECT_GT(result.index, previous) << name;
        EXPECT_EQ(pellux::slotOfMnemonic(name), result.index) << name;
        previous = result.index;
    }
    // JZ is the first probe; the search drops to slot 1 and climbs back.
    EXPECT_EQ(names[43], "JZ");
}

// The hash behind lookupOpcode must answer exactly as the probe search,
// the slot of a miss included.
TEST(OpcodeTable, LookupAgreesWithTheProbeSearch) {
    const pellux::OpcodeTable table = loadedTable();
    std::vector<std::string> texts = mnemonicsInSlotOrder();
    for (const char* miss : {"AAA", "ZZZ", "JNE", "MO", "MOVE", "***", "mov", "", "A", "CALLS", "EJECTS", "TITLES",
                             "LONGMNEMONIC", "DB\x01", "J", "XTHLX"})
        texts.push_back(miss);
    for (const std::string& text : texts) {
        const pellux::OpcodeLookup hashed = pellux::lookupOpcode(table, text);
        const pellux::OpcodeLookup probed = pellux::searchOpcodeByProbes(table, text);
        EXPECT_EQ(hashed.opcodeFound, probed.opcodeFound) << text;
        EXPECT_EQ(hashed.opcodeIndex, probed.opcodeIndex) << text;
        // The hash knows exactly the table's own mnemonics.
        EXPECT_EQ(pellux::slotOfMnemonic(text), probed.opcodeFound ? probed.opcodeIndex : 0) << text;
    }
}

TEST(OpcodeTable, DirectivesHaveLengthZeroAndTheirCode) {
    const std::pair<const char*, pellux::DirectiveCode> directives[] = {
        {"DB", pellux::DirectiveCode::DB},       {"DW", pellux::DirectiveCode::DW},
        {"DS", pellux::DirectiveCode::DS},       {"ORG", pellux::DirectiveCode::ORG},
        {"END", pellux::DirectiveCode::END},     {"TITLE", pellux::DirectiveCode::TITLE},
        {"EJECT", pellux::DirectiveCode::EJECT}, {"EQU", pellux::DirectiveCode::EQU}};
    const pellux::OpcodeTable table = loadedTable();
    for (const auto& [name, code] : directives) {
        const Found result = lookup(table, name);
        ASSERT_TRUE(result.found) << name;
        const auto slot = static_cast<std::size_t>(result.index);
        EXPECT_EQ(result.length, 0) << name;
        EXPECT_EQ(table.opcodeClasses[slot], static_cast<int>(pellux::InstructionClass::Directive)) << name;
        EXPECT_EQ(table.opcodeValues[slot], static_cast<int>(code)) << name;
    }
}

TEST(OpcodeTable, TextsOutsideTheTableAreNotFound) {
    struct Case {
        const char* mnemonic;
        int index;  // 0: any slot
    };
    const Case cases[] = {{"AAA", 1}, {"ZZZ", 89}, {"JNE", 0},  {"CMX", 0}, {"MO", 0},
                          {"MOVE", 0}, {"***", 0}, {"mov", 0}, {"JZZ", 0}, {"A", 0}};
    const pellux::OpcodeTable table = loadedTable();
    for (const Case& c : cases) {
        const Found result = lookup(table, c.mnemonic);
        EXPECT_FALSE(result.found) << c.mnemonic;
        if (c.index != 0) {
            EXPECT_EQ(result.index, c.index) << c.mnemonic;
        }
    }
}

}  // namespace
