// The eight directives: data lists, storage, origin, end, equate, and the
// two listing directives that give their line number back.
#include <gtest/gtest.h>

#include <cmath>

#include <optional>
#include <string_view>

#include "encoding/directives.h"
#include "engine_fixture.h"
#include "statement_table.h"
#include "symbols/symbol_table.h"

using pellux::ListingMode;
using pellux::testing::assemblesAsRow;
using pellux::testing::Bytes;
using pellux::testing::CollectingFaults;
using pellux::testing::Engine;
using pellux::testing::MemoryRun;
using pellux::testing::Messages;
using pellux::testing::StatementRow;

namespace {

// The value of a label in the symbol table the last run left, if it is there.
// The symbol dump at the end of the run sorts the rows by name and leaves
// the name index as pass 1 built it, so the lookup goes through a copy
// indexed anew.
std::optional<float> symbolValue(Engine& engine, std::string_view name) {
    pellux::SymbolTable symbols = engine.state().symbols;
    symbols.firstRowOfName.reset(symbols.symbolNames.size());
    for (int row = 1; row <= symbols.symbolCount; ++row) symbols.firstRowOfName.add(row, symbols.symbolNames);
    const pellux::SymbolLookup found = pellux::findSymbol(symbols, name);
    if (!found.symbolFound) return std::nullopt;
    return symbols.symbolValues[static_cast<std::size_t>(found.symbolIndex)];
}

constexpr ListingMode kListed = ListingMode::AddressAndBytes;
constexpr ListingMode kAddressOnly = ListingMode::AddressOnly;

std::string unknown(const std::string& term) { return "Unknown operand type [" + term + "]"; }
std::string badByte(const std::string& text) { return "Invalid operand [ " + text + " ] for DB"; }
std::string badWord(const std::string& text) { return "Invalid operand [" + text + "] for DW"; }
const std::string kNoWord = "Missing operand for DW";

const StatementRow kDataRows[] = {
    {"DB 'HELLO'", {0x48, 0x45, 0x4C, 0x4C, 0x4F}, {}, kListed},
    {"DB 'A'", {0x41}, {}, kListed},
    {"DB ''", {}, {}, kListed},
    {"DB 'A',0DH,0AH", {0x41, 0x0D, 0x0A}, {}, kListed},
    {"DB 1 2,,3", {0x01, 0x02, 0x03}, {}, kListed},
    {"DB 'a;b'", {0x61, 0x3B, 0x62}, {}, kListed},
    {"DB 'It''s'", {0x49, 0x74, 0x27, 0x27, 0x73}, {}, kListed},
    {"DB 'A'+1,'+'", {0x42, 0x2B}, {}, kListed},
    {"DB 1+'AB'", {0x2B, 0x27, 0x41, 0x42}, {}, kListed},  // a string result: the text between the outer quotes
    {"DB 7/2,511/2", {0x04, 0x00}, {}, kListed},           // 255.5 is a byte; 256 keeps its low 8 bits
    {"DB 0FFFFH+1", {0x00}, {}, kListed},
    {"DB 256", {0x00}, {badByte("256")}, kListed},
    {"DB 0-1", {0x00}, {badByte("0-1")}, kListed},
    {"DB A", {0x00}, {badByte("A")}, kListed},
    {"DB X+1,2", {0x00, 0x02}, {unknown("X"), badByte("X")}, kListed},
    {"DB 'abc def", {0x00, 0x00}, {unknown("'ABC"), badByte("'ABC"), unknown("DEF"), badByte("DEF")}, kListed},
    {"DB", {}, {"Missing operand for DB"}, kListed},
    {"DB ; nothing", {}, {"Missing operand for DB"}, kListed},
    {"DW 1234H,5", {0x34, 0x12, 0x05, 0x00}, {}, kListed},
    {"DW 0-1", {0xFF, 0xFF}, {}, kListed},
    {"DW 0FFFFH", {0xFF, 0xFF}, {}, kListed},
    {"DW 'A',7/2", {0x41, 0x00, 0x04, 0x00}, {}, kListed},
    {"DW 65536", {0x00, 0x00}, {"Operand more than 16-bits in length"}, kListed},
    {"DW 'AB'", {0x00, 0x00}, {badWord("'AB'"), kNoWord}, kListed},
    {"DW 1,Q,2", {0x01, 0x00, 0x00, 0x00, 0x02, 0x00}, {unknown("Q"), badWord("Q")}, kListed},
    {"DW A,X+1", {0x00, 0x00, 0x00, 0x00}, {badWord("A"), unknown("X"), badWord("X"), kNoWord}, kListed},
    {"DW", {}, {kNoWord}, kListed},
};

TEST(DataDirectives, BytesAndMessagesOfEachList) {
    for (const StatementRow& row : kDataRows) EXPECT_TRUE(assemblesAsRow(row));
}

TEST(DataDirectives, LongListsKeepEveryByte) {
    // 38 one-character words fill the 80 columns: 76 bytes.
    std::string words = " DW 1";
    for (int i = 2; i <= 38; ++i) words.append(",").append(std::to_string(i % 10));
    ASSERT_EQ(words.size(), 79u);
    // A quoted text may close beyond column 80; the line is still cut there.
    const std::string text = " DB '" + std::string(100, 'x') + "'";
    Engine engine;
    auto lines = engine.assemble(words + "\n" + text + "\n NOP\n");
    EXPECT_EQ(lines[0].bytes.size(), 76u);
    EXPECT_EQ(lines[0].bytes[74], 0x08);
    EXPECT_EQ(lines[1].bytes, Bytes(100, 'x'));
    EXPECT_EQ(lines[1].messages, Messages{"Source line truncated"});
    EXPECT_EQ(lines[2].addressBefore, 176.0f);

    // No line can hold 40 words, but the list handler keeps any number: here
    // it walks a statement part set up by hand.
    std::string forty = " DW 1";
    for (int i = 2; i <= 40; ++i) forty += ",2";
    pellux::AssemblyState& state = engine.state();
    auto& line = state.line;
    line.sourceLine = forty;
    line.statementEnd = static_cast<int>(forty.size());
    line.operandListStart = 4;
    line.objectBytes.clear();
    line.objectCount = 0;
    state.run.pass = 2;
    CollectingFaults faults;
    pellux::StatementContext context{line, state.run, state.symbols, state.settings.subtitle, faults};
    pellux::defineWords(context);
    EXPECT_EQ(line.objectBytes.size(), 80u);
    EXPECT_EQ(line.objectCount, 80);
    EXPECT_EQ(faults.messages, Messages{});
}

// No bytes; the location counter and object count given.
const StatementRow kStorageRows[] = {
    {"DS 10", {}, {}, kAddressOnly, 10, 10},
    {"DS 0-1", {}, {}, kAddressOnly, -1, -1},
    {"DS 5/2", {}, {}, kAddressOnly, 2.5f, 2},
    {"DS 100000", {}, {"Operand more than 16-bits in length"}, kAddressOnly, 100000, 100000},
    // the count is kept modulo 2^32, the counter moves the full amount
    {"DS 100000005H", {}, {"Operand more than 16-bits in length"}, kAddressOnly, 4294967296.0f, 0},
    {"DS 1,2", {}, {}, kAddressOnly, 1, 1},
    {"DS", {}, {"Invalid operand type"}, kListed, 0, 0},
    {"DS 'AB'", {}, {"Invalid operand type"}, kListed, 0, 0},
    {"DS A", {}, {"Invalid operand type"}, kListed, 0, 0},
    {"DS X", {}, {unknown("X"), "Invalid operand type"}, kListed, 0, 0},
    {"ORG 100H", {}, {}, kAddressOnly, 256, 0},
    {"ORG 8000H", {}, {}, kAddressOnly, -32768, 0},
    {"ORG 'A'", {}, {}, kAddressOnly, 65, 0},
};

TEST(StorageDirectives, MoveOrSetTheCounter) {
    for (const StatementRow& row : kStorageRows) EXPECT_TRUE(assemblesAsRow(row));
}

TEST(StorageDirectives, ACounterThatWouldBeNaNIsZero) {
    Engine engine;
    auto lines = engine.assemble("HUGE EQU 1" + std::string(40, '0') + "H\n DS HUGE\n DS 0-HUGE\nX: NOP\n");
    EXPECT_EQ(lines[1].locationCounter, INFINITY);
    EXPECT_EQ(lines[2].locationCounter, 0.0f);
    EXPECT_EQ(lines[3].messages, Messages{});  // no phase error
    EXPECT_EQ(symbolValue(engine, "X"), 0.0f);
}

TEST(StorageDirectives, AnEmptyOrgKeepsTheLastValue) {
    Engine engine;
    auto lines = engine.assemble(" DB 5\n ORG\n NOP\n ORG X\n NOP\n");
    EXPECT_EQ(lines[2].addressBefore, 5.0f);
    EXPECT_EQ(lines[3].messages, Messages{unknown("X")});
    EXPECT_EQ(lines[4].addressBefore, 5.0f);
}

TEST(StorageDirectives, ListedAddressesAndHexRecords) {
    auto run = MemoryRun::assemble(" ORG 100H\n DS 10\n DB 1\n ORG 8000H\n NOP\n END 0FFFFH\n");
    const std::string& listing = run.listing();
    EXPECT_NE(listing.find("0100             2   DS 10\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("010A 01          3   DB 1\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("8000             4   ORG 8000H\r\n8000 00"), std::string::npos) << listing;
    EXPECT_EQ(run.hex(), ":01010A0001F3\r\n:01800000007F\r\n:00FFFF0101\r\n");
}

TEST(StorageDirectives, TheStartAddressComesFromEndInPass2) {
    struct Case {
        std::string end;
        std::string record;
    };
    const Case cases[] = {{" END", ":00000001FF"},
                          {" END 0FFFFH", ":00FFFF0101"},
                          {" END 65535", ":00FFFF0101"},
                          {" END 8000H", ":008000017F"},
                          {" END GO\nGO: NOP", ":00000001FF"}};  // GO is never read
    for (const Case& c : cases) {
        auto run = MemoryRun::assemble(" NOP\n" + c.end + "\n NOP\n");
        const std::string& hex = run.hex();
        EXPECT_EQ(hex.substr(hex.rfind(':')), c.record + "\r\n") << c.end;
        EXPECT_EQ(hex.rfind(":01000000"), 0u) << c.end;  // one NOP: the lines after END are not read
    }
}

TEST(Equate, ListsTheValueAndStoresItInPass1Only) {
    Engine engine;
    auto lines = engine.assemble(" DB 5\nX EQU\nY EQU Z\n NOP\nZ: NOP\n EQU 7\n");
    EXPECT_EQ(lines[1].mode, ListingMode::ValueLine);
    EXPECT_EQ(lines[1].value1, 5.0f);
    EXPECT_EQ(symbolValue(engine, "X"), 5.0f);  // the value DB left
    // Z is unknown in pass 1; pass 2 lists the value Z has by then.
    EXPECT_EQ(lines[2].messages, Messages{});
    EXPECT_EQ(lines[2].value1, 2.0f);
    EXPECT_EQ(symbolValue(engine, "Y"), 5.0f);
    EXPECT_EQ(lines[5].messages, Messages{"EQU without a label"});
    EXPECT_EQ(lines[5].mode, ListingMode::AddressAndBytes);
    EXPECT_EQ(symbolValue(engine, "Z"), 2.0f);  // Z keeps its address
}

// Pass 1 evaluates a DB or DW list only as far as its length and the value
// it leaves need: an EQU whose operand fails takes the value of the last
// evaluation that set one, and the labels behind the list keep their place.
TEST(Equate, AFailedOperandTakesTheValueTheLastListLeftInPass1) {
    struct Case {
        std::string list;
        float value;
    };
    std::string thirtySevenOnes;
    for (int i = 0; i < 37; ++i) thirtySevenOnes += "1,";
    const Case cases[] = {
        {" DB 5,7", 7.0f},         {" DB 5,Q", 5.0f},  // the last fails: the one before set it
        {" DB 5,'AB'", 5.0f},                          // a text sets none
        {" DB 'A','BC',Q", 65.0f},                     // nor does a failed one
        {" DB 3+Q", 3.0f},                             // the left term set it
        {" DB 'AB'+1", 9.0f},                          // unknown at once: the line before set it
        {" DW 1,2,Q", 2.0f},       {" DW Q", 9.0f},
        {" DW 4,$", 1.0f},         {" DB " + thirtySevenOnes + "8", 8.0f},  // 38 operands in 79 columns
    };
    for (const Case& c : cases) {
        Engine engine;
        auto lines = engine.assemble(" DB 9\n" + c.list + "\nX EQU Q\nHERE: NOP\n");
        EXPECT_EQ(symbolValue(engine, "X"), c.value) << c.list;
        EXPECT_EQ(lines[3].messages, Messages{}) << c.list;  // no phase error at HERE
        EXPECT_EQ(symbolValue(engine, "HERE"), lines[3].addressBefore) << c.list;
    }
}

TEST(ListingDirectives, TitleTakesTheRestOfTheLineFromItsOperand) {
    struct Case {
        std::string line;
        std::string subtitle;
    };
    const Case cases[] = {
        {" TITLE MONITOR PROGRAM", "MONITOR PROGRAM"},
        {" TITLE T", "TITLE T"},  // T first occurs in the mnemonic
        {" TITLE", " TITLE"},
        {" title Monitor ; For 'x'", "MONITOR ; For 'x'"},
        {" TITLE 'a b'", "'a b'"},
    };
    for (const Case& c : cases) {
        Engine engine;
        auto lines = engine.assemble(c.line + "\n NOP\n");
        EXPECT_EQ(engine.state().settings.subtitle, c.subtitle) << c.line;
        EXPECT_EQ(lines[0].mode, ListingMode::SourceOnly) << c.line;
        EXPECT_EQ(engine.state().run.lineNumber, 1) << c.line;
    }
}

TEST(ListingDirectives, PassOneTakesTheFirstTitleAndPassTwoEachOne) {
    auto run = MemoryRun::assemble(" TITLE ONE\n NOP\n TITLE TWO\n EJECT\n NOP\n END\n");
    const std::string& listing = run.listing();
    const std::size_t pageBreak = listing.find('\f');
    ASSERT_NE(pageBreak, std::string::npos) << listing;
    const std::string page1 = listing.substr(0, pageBreak);
    const std::string page2 = listing.substr(pageBreak);
    EXPECT_NE(page1.find("ONE"), std::string::npos) << listing;
    EXPECT_EQ(page1.find("TWO"), std::string::npos) << listing;
    EXPECT_NE(page2.find("TWO"), std::string::npos) << listing;
    // Neither directive is listed or numbered: the lines count 1, 2, 3.
    EXPECT_EQ(listing.find("TITLE"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("EJECT"), std::string::npos) << listing;
    EXPECT_NE(page1.find("0000 00          1   NOP"), std::string::npos) << listing;
    EXPECT_NE(page2.find("0001 00          2   NOP"), std::string::npos) << listing;
    EXPECT_NE(page2.find("0002             3   END"), std::string::npos) << listing;
}

}  // namespace
