// The opcode table and its lookup: seven probes of shrinking step and an
// upward scan, which finds every row only because of the table's order.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"

using pellux::testing::Engine;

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

struct Lookup {
    bool found;
    int index;
};

Lookup lookup(Engine& engine, const std::string& mnemonic) {
    engine.state.line.mnemonicField = mnemonic;
    pellux::lookupOpcode(engine.state);
    return {engine.state.line.found, engine.state.line.opcodeIndex};
}

TEST(OpcodeTable, HoldsEightyEightRowsAndTheTerminator) {
    Engine engine;
    const auto& table = engine.state.opcodes;
    EXPECT_EQ(table.opcodeCount, 88);
    EXPECT_EQ(table.opcodeMnemonics[89], "***");
    EXPECT_EQ(table.opcodeLengths[89], 0);
}

TEST(OpcodeTable, EveryMnemonicIsFoundAtItsOwnSlot) {
    Engine engine;
    const auto names = mnemonicsInSlotOrder();
    ASSERT_EQ(names.size(), 88u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Lookup result = lookup(engine, names[i]);
        EXPECT_TRUE(result.found) << names[i];
        EXPECT_EQ(result.index, static_cast<int>(i) + 1) << names[i];
    }
    // JZ is the first probe; the search drops to slot 1 and climbs back.
    EXPECT_EQ(names[43], "JZ");
}

// The hash behind lookupOpcode must answer exactly as the probe search:
// "$" reads the length of the slot a miss stops at.
TEST(OpcodeTable, LookupAgreesWithTheProbeSearch) {
    Engine engine;
    std::vector<std::string> texts = mnemonicsInSlotOrder();
    for (const char* miss : {"AAA", "ZZZ", "JNE", "MO", "MOVE", "***", "mov", "", "A", "CALLS", "EJECTS", "TITLES",
                             "LONGMNEMONIC", "DB\x01", "J", "XTHLX"})
        texts.push_back(miss);
    for (const std::string& text : texts) {
        const Lookup hashed = lookup(engine, text);
        engine.state.line.found = !hashed.found;
        engine.state.line.opcodeIndex = -1;
        pellux::searchOpcodeByProbes(engine.state);
        EXPECT_EQ(hashed.found, engine.state.line.found) << text;
        EXPECT_EQ(hashed.index, engine.state.line.opcodeIndex) << text;
    }
}

TEST(OpcodeTable, DirectivesHaveLengthZeroAndTheirCode) {
    const std::pair<const char*, pellux::DirectiveCode> directives[] = {
        {"DB", pellux::DirectiveCode::DB},       {"DW", pellux::DirectiveCode::DW},
        {"DS", pellux::DirectiveCode::DS},       {"ORG", pellux::DirectiveCode::ORG},
        {"END", pellux::DirectiveCode::END},     {"TITLE", pellux::DirectiveCode::TITLE},
        {"EJECT", pellux::DirectiveCode::EJECT}, {"EQU", pellux::DirectiveCode::EQU}};
    Engine engine;
    const auto& table = engine.state.opcodes;
    for (const auto& [name, code] : directives) {
        Lookup result = lookup(engine, name);
        ASSERT_TRUE(result.found) << name;
        const auto slot = static_cast<std::size_t>(result.index);
        EXPECT_EQ(table.opcodeLengths[slot], 0) << name;
        EXPECT_EQ(table.opcodeClasses[slot], 9) << name;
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
    Engine engine;
    for (const Case& c : cases) {
        Lookup result = lookup(engine, c.mnemonic);
        EXPECT_FALSE(result.found) << c.mnemonic;
        if (c.index != 0) {
            EXPECT_EQ(result.index, c.index) << c.mnemonic;
        }
    }
}

}  // namespace
