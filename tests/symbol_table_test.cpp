// The symbol table: registers first, labels in pass-1 order, faults noted in
// pass 1 and reported on their line in pass 2, the phase check, and the
// cross-reference records that definitions and lookups write.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using pellux::testing::Bytes;
using pellux::testing::Engine;
using pellux::testing::MemoryRun;
using pellux::testing::Messages;

namespace {

const std::string kPhase = "Phase error of label in 2nd pass";

std::string duplicate(const std::string& label) { return "Duplicate definition of " + label + " "; }

TEST(SymbolTable, StartsWithTheTenRegisters) {
    Engine engine;
    const auto& table = engine.state.symbols;
    const std::vector<std::string> names = {"A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW"};
    const std::vector<float> values = {7, 0, 1, 2, 3, 4, 5, 6, 3, 3};
    ASSERT_EQ(table.symbolCount, 10);
    EXPECT_EQ(table.predefinedCount, 10);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(table.symbolNames[static_cast<std::size_t>(i)], names[static_cast<std::size_t>(i - 1)]);
        EXPECT_EQ(table.symbolValues[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i - 1)]);
    }
}

TEST(SymbolTable, EachRegisterIsFoundAtItsOwnRow) {
    Engine engine;
    auto& state = engine.state;
    for (int row = 1; row <= 10; ++row) {
        state.line.operandText = state.symbols.symbolNames[static_cast<std::size_t>(row)];
        pellux::findSymbol(state);
        EXPECT_TRUE(state.line.found) << row;
        EXPECT_EQ(state.line.symbolIndex, row);
    }
    for (const char* other : {"a", "S", "SPP", "PS", "AB", ""}) {
        state.line.operandText = other;
        pellux::findSymbol(state);
        EXPECT_FALSE(state.line.found) << other;
    }
}

struct FaultCase {
    std::string source;
    std::vector<Messages> messages;  // per line of pass 2
};

const FaultCase kFaultCases[] = {
    {"1LOOP: NOP\n", {{"Illegal Label: 1LOOP"}}},
    {"-X NOP\n+Y NOP\n", {{"Illegal Label: -X"}, {"Illegal Label: +Y"}}},
    {"$X: NOP\n?Y: NOP\n@Z: NOP\n", {{}, {}, {}}},
    // a label spelled like a register is stored behind it
    {"B: NOP\n", {{duplicate("B")}}},
    // the same label twice at one address, then at two addresses
    {"X:\nX: NOP\n", {{}, {duplicate("X")}}},
    {"X: NOP\nX: NOP\n", {{kPhase}, {duplicate("X"), kPhase}}},
    // EQU labels carry values, not addresses
    {" NOP\nX EQU 5\nX EQU 6\n", {{}, {}, {duplicate("X")}}},
    // a refused label is not checked, and its line's EQU changes nothing
    {" NOP\n1X EQU 9\n", {{}, {"Illegal Label: 1X"}}},
    // behind a DS whose size pass 1 did not know, every label moved
    {" DS N\nA1: NOP\nA2: NOP\nN EQU 2\n", {{}, {kPhase}, {kPhase}, {}}},
    // TITLE and EJECT take no line number; the fault stays on its own line
    {" TITLE T\n EJECT\n1X: NOP\n", {{}, {}, {"Illegal Label: 1X"}}},
};

TEST(SymbolTable, LabelFaultsAreReportedOnTheirLineInPass2) {
    for (const FaultCase& c : kFaultCases) {
        Engine engine;
        auto lines = engine.assemble(c.source);
        ASSERT_EQ(lines.size(), c.messages.size()) << c.source;
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].messages, c.messages[i]) << c.source << i;
    }
}

TEST(SymbolTable, ARegisterNameStillMeansTheRegisterAfterALabelOfThatName) {
    Engine engine;
    auto lines = engine.assemble(" NOP\nB: NOP\n MOV A,B\n");
    EXPECT_EQ(lines[2].bytes, Bytes{0x78});
    EXPECT_EQ(engine.state.symbols.symbolNames[11], "B");
    EXPECT_EQ(engine.state.symbols.symbolValues[11], 1.0f);
}

TEST(SymbolTable, EquateGivesTheValueAndADuplicateNeverReplacesTheFirst) {
    Engine engine;
    auto lines = engine.assemble("X EQU 10\nX EQU 20\n MVI A,X\nY: NOP\n EQU 5\n");
    EXPECT_EQ(lines[0].mode, pellux::ListingMode::ValueLine);
    EXPECT_EQ(lines[2].bytes, (Bytes{0x3E, 0x0A}));
    EXPECT_EQ(lines[4].messages, Messages{"EQU without a label"});
    const auto& table = engine.state.symbols;
    ASSERT_EQ(table.symbolCount, 13);
    EXPECT_EQ(table.symbolValues[11], 10.0f);
    EXPECT_EQ(table.symbolValues[12], 20.0f);
    EXPECT_EQ(table.symbolValues[13], 2.0f);  // Y keeps its address
}

TEST(SymbolTable, The290thLabelIsStoredAndLaterOnesAreRefused) {
    std::string source;
    for (int i = 1; i <= 291; ++i) source.append("L").append(std::to_string(i)).append(": NOP\n");
    source += "L1: NOP\nL999 EQU 7\n JMP L290\n JMP L291\n";
    Engine engine;
    auto lines = engine.assemble(source);
    const auto& table = engine.state.symbols;
    EXPECT_EQ(table.symbolCount, 300);
    EXPECT_EQ(table.symbolNames[300], "L290");
    EXPECT_EQ(table.symbolValues[300], 289.0f);  // not touched by the refused EQU
    EXPECT_EQ(lines[289].messages, Messages{});
    EXPECT_EQ(lines[290].messages, Messages{"Too many user labels"});
    // a duplicate that finds the table full has both faults, then the phase
    // check finds the first L1 at another address
    EXPECT_EQ(lines[291].messages, (Messages{duplicate("L1"), "Too many user labels", kPhase}));
    EXPECT_EQ(lines[292].messages, Messages{"Too many user labels"});
    EXPECT_EQ(lines[293].bytes, (Bytes{0xC3, 0x21, 0x01}));
    EXPECT_EQ(lines[294].messages, Messages{"Unknown operand type [L291]"});
}

TEST(SymbolTable, EmptyOperandsKeepTheValueOfTheLastEvaluationAcrossThePasses) {
    // Pass 1 sets the counter from the initial value 0; pass 2 from the 7 that
    // the last evaluation of pass 1 left, so X has moved.
    auto run = MemoryRun::assemble(" ORG\nX: NOP\n DB 7\n END\n");
    EXPECT_NE(run.listing().find("****Phase error of label in 2nd pass in 2  below.\r\n0007 00"), std::string::npos)
        << run.listing();
}

// Cross-reference: definitions in pass 1, uses of user labels in pass 2.
TEST(CrossReference, RecordsDefinitionsThenUsesAndNeverRegisters) {
    auto run = MemoryRun::assemble(
        "$cref\n"
        " MOV A,B\n"
        "START: NOP\n"
        "1BAD: NOP\n"
        " JMP START\n"
        " LXI H,TABLE+1\n"
        "TABLE: DW START,START,NONE\n"
        "START: NOP\n"
        " END\n");
    ASSERT_TRUE(run.files.files.count("prog.crf"));
    EXPECT_EQ(run.files.files["prog.crf"],
              "L$CREF,   1\r\nLSTART,   3\r\nLTABLE,   7\r\nLSTART,   8\r\n"
              "OSTART,   5\r\nOTABLE,   6\r\nOSTART,   7\r\nOSTART,   7\r\n");
}

TEST(CrossReference, OnlyLine1SwitchesItOnAndOnlyOnce) {
    auto later = MemoryRun::assemble(" NOP\n$CREF: NOP\n END\n");
    EXPECT_FALSE(later.files.files.count("prog.crf"));
    // The TITLE line gives its number back, so the second line is line 1 as
    // well: the file made on the first one is kept.
    auto twice = MemoryRun::assemble("$CREF TITLE X\n$CREF: NOP\n END\n");
    EXPECT_EQ(twice.files.files["prog.crf"], "L$CREF,   1\r\nL$CREF,   1\r\n");
}

}  // namespace
