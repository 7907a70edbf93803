// The symbol table: registers first, labels in pass-1 order, faults noted in
// pass 1 and reported on their line in pass 2, the phase check, and the
// cross-reference records that definitions and lookups write.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine_fixture.h"
#include "symbols/cross_reference_recorder.h"
#include "symbols/symbol_table.h"

using pellux::testing::Bytes;
using pellux::testing::CollectingFaults;
using pellux::testing::Engine;
using pellux::testing::MemoryRun;
using pellux::testing::Messages;

namespace {

const std::string kPhase = "Phase error of label in 2nd pass";

std::string duplicate(const std::string& label) { return "Duplicate definition of " + label + " "; }

const std::vector<std::string> kRegisterNames = {"A", "B", "C", "D", "E", "H", "L", "M", "SP", "PSW"};
const std::vector<float> kRegisterValues = {7, 0, 1, 2, 3, 4, 5, 6, 3, 3};

// Every definition and use handed to it, as "L name" and "O name".
class RecordingUses final : public pellux::CrossReferenceRecorder {
public:
    void labelDefined(std::string_view label) override { records.push_back("L " + std::string(label)); }
    void labelUsed(std::string_view name) override { records.push_back("O " + std::string(name)); }
    std::vector<std::string> records;
};

pellux::SymbolTable registerTable(int maxSymbols = 300) {
    pellux::SymbolTable table;
    pellux::loadRegisterSymbols(table, maxSymbols);
    return table;
}

// Pass 1 of one label: the line it is on keeps what defineLabel left.
struct Defined {
    bool stored;
    std::string labelAfter;
};

Defined define(pellux::SymbolTable& table, std::string_view label, float address, std::uint64_t physicalLine,
               pellux::CrossReferenceRecorder* definitions = nullptr) {
    pellux::CurrentLine line;
    line.labelField = label;
    pellux::defineLabel(table, line, {address, physicalLine}, definitions);
    return {line.labelStored, std::string(line.labelField)};
}

// Pass 2 of one line: the faults checkLabelPhase reports for it.
Messages check(pellux::SymbolTable& table, std::string_view label, float address, std::uint64_t physicalLine,
               std::string_view mnemonic = "NOP") {
    pellux::CurrentLine line;
    line.labelField = label;
    line.mnemonicField = mnemonic;
    CollectingFaults faults;
    pellux::checkLabelPhase(table, line, {address, physicalLine}, faults);
    return faults.take();
}

// The value findSymbol finds for name (which must be found).
float valueOf(const pellux::SymbolTable& table, std::string_view name) {
    const pellux::SymbolLookup found = pellux::findSymbol(table, name);
    EXPECT_TRUE(found.symbolFound) << name;
    return table.symbolValues[static_cast<std::size_t>(found.symbolIndex)];
}

// The entries of the listing's symbol table dump ("NAME   VALUE" as
// "NAME VALUE"), in the order of names; rows of anything else (a page
// header) are passed over.
std::vector<std::string> dumpEntries(const std::string& listing) {
    std::vector<std::string> entries;
    const std::size_t header = listing.find("SYMBOL  TABLE  DUMP:");
    if (header == std::string::npos) return entries;
    static const std::regex kRow("(?:[^ ]{1,6} * [0-9A-F]{4}    )+\r?");
    static const std::regex kEntry("([^ ]{1,6}) * ([0-9A-F]{4})    ");
    std::istringstream rows(listing.substr(header));
    for (std::string row; std::getline(rows, row);) {
        if (!std::regex_match(row, kRow)) continue;
        for (std::sregex_iterator it(row.begin(), row.end(), kEntry), end; it != end; ++it)
            entries.push_back((*it)[1].str() + " " + (*it)[2].str());
    }
    std::stable_sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> withRegisters(std::vector<std::string> labels) {
    std::vector<std::string> entries = {"A 0007", "B 0000", "C 0001", "D 0002",  "E 0003",
                                        "H 0004", "L 0005", "M 0006", "SP 0003", "PSW 0003"};
    entries.insert(entries.end(), labels.begin(), labels.end());
    std::stable_sort(entries.begin(), entries.end());
    return entries;
}

TEST(SymbolTable, StartsWithTheTenRegisters) {
    const pellux::SymbolTable table = registerTable();
    ASSERT_EQ(table.symbolCount, 10);
    EXPECT_EQ(table.predefinedCount, 10);
    for (std::size_t i = 0; i < kRegisterNames.size(); ++i) {
        const pellux::SymbolLookup found = pellux::findSymbol(table, kRegisterNames[i]);
        ASSERT_TRUE(found.symbolFound) << kRegisterNames[i];
        EXPECT_LE(found.symbolIndex, table.predefinedCount) << kRegisterNames[i];  // a register, not a label
        EXPECT_EQ(valueOf(table, kRegisterNames[i]), kRegisterValues[i]) << kRegisterNames[i];
    }
    // A run without labels lists exactly the registers.
    Engine engine;
    engine.assemble(" NOP\n END\n");
    EXPECT_EQ(dumpEntries(engine.listingText()), withRegisters({}));
}

TEST(SymbolTable, EachRegisterIsFoundAtItsOwnRow) {
    pellux::SymbolTable table = registerTable();
    // A label spelled like a register is stored, but the register wins.
    for (const std::string& name : kRegisterNames) EXPECT_TRUE(define(table, name, 100, 1).stored) << name;
    std::vector<int> rows;
    for (std::size_t i = 0; i < kRegisterNames.size(); ++i) {
        const pellux::SymbolLookup found = pellux::findSymbol(table, kRegisterNames[i]);
        EXPECT_TRUE(found.symbolFound) << kRegisterNames[i];
        EXPECT_LE(found.symbolIndex, table.predefinedCount) << kRegisterNames[i];
        EXPECT_EQ(table.symbolValues[static_cast<std::size_t>(found.symbolIndex)], kRegisterValues[i])
            << kRegisterNames[i];
        EXPECT_EQ(std::count(rows.begin(), rows.end(), found.symbolIndex), 0) << kRegisterNames[i];
        rows.push_back(found.symbolIndex);
    }
    for (const char* other : {"a", "S", "SPP", "PS", "AB", ""}) {
        EXPECT_FALSE(pellux::findSymbol(table, other).symbolFound) << other;
    }
}

TEST(SymbolTable, TheFirstEntryOfANameIsFound) {
    pellux::SymbolTable table = registerTable();
    EXPECT_TRUE(define(table, "X", 5, 1).stored);
    EXPECT_TRUE(define(table, "Y", 6, 2).stored);
    EXPECT_TRUE(define(table, "X", 7, 3).stored);  // a duplicate still takes a row
    EXPECT_EQ(table.symbolCount, 13);
    EXPECT_EQ(valueOf(table, "X"), 5.0f);
    EXPECT_EQ(valueOf(table, "Y"), 6.0f);
    pellux::setNewestSymbolValue(table, 9.0f);  // the newest row: the second X
    EXPECT_EQ(valueOf(table, "X"), 5.0f);
    EXPECT_EQ(valueOf(table, "Y"), 6.0f);
    EXPECT_FALSE(pellux::findSymbol(table, "Z").symbolFound);
    EXPECT_FALSE(pellux::findSymbol(table, "x").symbolFound);
}

// defineLabel notes the faults of pass 1; checkLabelPhase reports them on
// their physical line in pass 2, with the phase check after them.
TEST(SymbolTable, FaultsNotedInPass1AreReportedOnTheirLineInPass2) {
    pellux::SymbolTable table = registerTable();
    const Defined illegal = define(table, "1X", 0, 1);
    EXPECT_FALSE(illegal.stored);
    EXPECT_EQ(illegal.labelAfter, "");  // taken off the line
    EXPECT_FALSE(define(table, "-Y", 0, 2).stored);
    EXPECT_TRUE(define(table, "X", 0, 3).stored);
    EXPECT_TRUE(define(table, "X", 1, 4).stored);
    EXPECT_TRUE(define(table, "B", 2, 5).stored);
    EXPECT_TRUE(define(table, "Q", 3, 6).stored);
    EXPECT_TRUE(define(table, "E1", 3, 7).stored);

    EXPECT_EQ(check(table, "", 0, 1), Messages{"Illegal Label: 1X"});
    // Line 2 is never checked: its fault is dropped, not carried to a later
    // line.
    // Every row of a name is compared: the second X stands elsewhere.
    EXPECT_EQ(check(table, "X", 0, 3), Messages{kPhase});
    EXPECT_EQ(check(table, "X", 1, 4), (Messages{duplicate("X"), kPhase}));
    EXPECT_EQ(check(table, "B", 2, 5), Messages{duplicate("B")});
    // The phase check compares with where pass 1 put the label.
    EXPECT_EQ(check(table, "Q", 4, 6), Messages{kPhase});
    // An EQU line carries a value, not an address: no phase check.
    EXPECT_EQ(check(table, "E1", 99, 7, "EQU"), Messages{});
    // Each fault is reported once.
    EXPECT_EQ(check(table, "", 0, 1), Messages{});
    EXPECT_EQ(check(table, "B", 2, 5), Messages{});
}

TEST(SymbolTable, AFullTableRefusesLabelsAndNotesIt) {
    pellux::SymbolTable table = registerTable(12);
    EXPECT_TRUE(define(table, "P", 1, 1).stored);
    EXPECT_TRUE(define(table, "Q", 2, 2).stored);
    const Defined refused = define(table, "R", 3, 3);
    EXPECT_FALSE(refused.stored);
    EXPECT_EQ(refused.labelAfter, "R");  // only an illegal label is taken off
    EXPECT_FALSE(define(table, "P", 4, 4).stored);
    EXPECT_FALSE(pellux::findSymbol(table, "R").symbolFound);
    EXPECT_EQ(valueOf(table, "P"), 1.0f);
    EXPECT_EQ(check(table, "R", 3, 3), Messages{"Too many user labels"});
    EXPECT_EQ(check(table, "P", 4, 4), (Messages{duplicate("P"), "Too many user labels", kPhase}));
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
    // The label B is stored with its address, behind the register B.
    EXPECT_EQ(dumpEntries(engine.listingText()), withRegisters({"B 0001"}));

    pellux::SymbolTable table = registerTable();
    EXPECT_TRUE(define(table, "B", 1, 2).stored);
    EXPECT_EQ(valueOf(table, "B"), 0.0f);
}

TEST(SymbolTable, EquateGivesTheValueAndADuplicateNeverReplacesTheFirst) {
    Engine engine;
    auto lines = engine.assemble("X EQU 10\nX EQU 20\n MVI A,X\nY: NOP\n EQU 5\n");
    EXPECT_EQ(lines[0].mode, pellux::ListingMode::ValueLine);
    EXPECT_EQ(lines[0].value1, 10.0f);
    EXPECT_EQ(lines[2].bytes, (Bytes{0x3E, 0x0A}));
    EXPECT_EQ(lines[4].messages, Messages{"EQU without a label"});
    // Both X are stored, each with its own value; Y keeps its address.
    EXPECT_EQ(dumpEntries(engine.listingText()), withRegisters({"X 000A", "X 0014", "Y 0002"}));
}

TEST(SymbolTable, The290thLabelIsStoredAndLaterOnesAreRefused) {
    std::string source;
    for (int i = 1; i <= 291; ++i) source.append("L").append(std::to_string(i)).append(": NOP\n");
    source += "L1: NOP\nL999 EQU 7\n JMP L290\n JMP L291\n";
    Engine engine;
    auto lines = engine.assemble(source);
    const std::vector<std::string> dump = dumpEntries(engine.listingText());
    EXPECT_EQ(dump.size(), 300u);  // the ten registers and L1 to L290
    // L290 is stored at its address, not touched by the refused EQU
    EXPECT_EQ(std::count(dump.begin(), dump.end(), "L290 0121"), 1);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), "L1 0000"), 1);
    for (const std::string& entry : dump) {
        EXPECT_NE(entry.rfind("L291 ", 0), 0u) << entry;
        EXPECT_NE(entry.rfind("L999 ", 0), 0u) << entry;
    }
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

// Cross-reference records: a definition for each label stored, a use for
// each label (never a register) a lookup finds.
TEST(CrossReference, DefinitionsAndLookupsGoToTheRecorderHandedToThem) {
    pellux::SymbolTable table = registerTable(13);
    RecordingUses records;
    EXPECT_TRUE(define(table, "START", 0, 1, &records).stored);
    EXPECT_FALSE(define(table, "1BAD", 0, 2, &records).stored);
    EXPECT_TRUE(define(table, "START", 1, 3, &records).stored);
    EXPECT_TRUE(define(table, "B", 2, 4, &records).stored);  // stored behind the register
    EXPECT_FALSE(define(table, "FULL", 3, 5, &records).stored);
    EXPECT_EQ(records.records, (std::vector<std::string>{"L START", "L START", "L B"}));

    records.records.clear();
    EXPECT_TRUE(pellux::findSymbol(table, "START", &records).symbolFound);
    EXPECT_TRUE(pellux::findSymbol(table, "A", &records).symbolFound);
    EXPECT_TRUE(pellux::findSymbol(table, "B", &records).symbolFound);  // the register
    EXPECT_FALSE(pellux::findSymbol(table, "NONE", &records).symbolFound);
    EXPECT_TRUE(pellux::findSymbol(table, "START").symbolFound);
    EXPECT_TRUE(pellux::findSymbol(table, "START", &records).symbolFound);
    EXPECT_EQ(records.records, (std::vector<std::string>{"O START", "O START"}));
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
