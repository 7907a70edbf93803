// The eight directives: data lists, storage, origin, end, equate, and the
// two listing directives that give their line number back.
#include <gtest/gtest.h>

#include <cmath>

#include "encoding/directives.h"
#include "engine_fixture.h"

using pellux::ListingMode;
using pellux::testing::Bytes;
using pellux::testing::Engine;
using pellux::testing::MemoryRun;
using pellux::testing::Messages;

namespace {

struct DataCase {
    std::string statement;
    Bytes bytes;
    Messages messages;
};

std::string unknown(const std::string& term) { return "Unknown operand type [" + term + "]"; }
std::string badByte(const std::string& text) { return "Invalid operand [ " + text + " ] for DB"; }
std::string badWord(const std::string& text) { return "Invalid operand [" + text + "] for DW"; }
const std::string kNoWord = "Missing operand for DW";

const DataCase kDataCases[] = {
    {"DB 'HELLO'", {0x48, 0x45, 0x4C, 0x4C, 0x4F}, {}},
    {"DB 'A'", {0x41}, {}},
    {"DB ''", {}, {}},
    {"DB 'A',0DH,0AH", {0x41, 0x0D, 0x0A}, {}},
    {"DB 1 2,,3", {0x01, 0x02, 0x03}, {}},
    {"DB 'a;b'", {0x61, 0x3B, 0x62}, {}},
    {"DB 'It''s'", {0x49, 0x74, 0x27, 0x27, 0x73}, {}},
    {"DB 'A'+1,'+'", {0x42, 0x2B}, {}},
    {"DB 1+'AB'", {0x2B, 0x27, 0x41, 0x42}, {}},  // a string result: the text between the outer quotes
    {"DB 7/2,511/2", {0x04, 0x00}, {}},            // 255.5 is a byte; 256 keeps its low 8 bits
    {"DB 0FFFFH+1", {0x00}, {}},
    {"DB 256", {0x00}, {badByte("256")}},
    {"DB 0-1", {0x00}, {badByte("0-1")}},
    {"DB A", {0x00}, {badByte("A")}},
    {"DB X+1,2", {0x00, 0x02}, {unknown("X"), badByte("X")}},
    {"DB 'abc def", {0x00, 0x00}, {unknown("'ABC"), badByte("'ABC"), unknown("DEF"), badByte("DEF")}},
    {"DB", {}, {"Missing operand for DB"}},
    {"DB ; nothing", {}, {"Missing operand for DB"}},
    {"DW 1234H,5", {0x34, 0x12, 0x05, 0x00}, {}},
    {"DW 0-1", {0xFF, 0xFF}, {}},
    {"DW 0FFFFH", {0xFF, 0xFF}, {}},
    {"DW 'A',7/2", {0x41, 0x00, 0x04, 0x00}, {}},
    {"DW 65536", {0x00, 0x00}, {"Operand more than 16-bits in length"}},
    {"DW 'AB'", {0x00, 0x00}, {badWord("'AB'"), kNoWord}},
    {"DW 1,Q,2", {0x01, 0x00, 0x00, 0x00, 0x02, 0x00}, {unknown("Q"), badWord("Q")}},
    {"DW A,X+1", {0x00, 0x00, 0x00, 0x00}, {badWord("A"), unknown("X"), badWord("X"), kNoWord}},
    {"DW", {}, {kNoWord}},
};

TEST(DataDirectives, BytesAndMessagesOfEachList) {
    for (const DataCase& c : kDataCases) {
        Engine engine;
        auto result = engine.line(c.statement);
        EXPECT_EQ(result.bytes, c.bytes) << c.statement;
        EXPECT_EQ(result.messages, c.messages) << c.statement;
        EXPECT_EQ(result.locationCounter, static_cast<float>(c.bytes.size())) << c.statement;
        EXPECT_EQ(result.mode, ListingMode::AddressAndBytes) << c.statement;
    }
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
    auto& line = engine.state.line;
    line.sourceLine = forty;
    line.statementEnd = static_cast<int>(forty.size());
    line.operandListStart = 4;
    line.objectBytes.clear();
    line.objectCount = 0;
    pellux::defineWords(engine.state);
    EXPECT_EQ(line.objectBytes.size(), 80u);
    EXPECT_EQ(line.objectCount, 80);
}

struct StorageCase {
    std::string statement;
    float counter;
    std::int32_t objectCount;
    ListingMode mode;
    Messages messages;
};

const StorageCase kStorageCases[] = {
    {"DS 10", 10, 10, ListingMode::AddressOnly, {}},
    {"DS 0-1", -1, -1, ListingMode::AddressOnly, {}},
    {"DS 5/2", 2.5f, 2, ListingMode::AddressOnly, {}},
    {"DS 100000", 100000, 100000, ListingMode::AddressOnly, {"Operand more than 16-bits in length"}},
    // the count is kept modulo 2^32, the counter moves the full amount
    {"DS 100000005H", 4294967296.0f, 0, ListingMode::AddressOnly, {"Operand more than 16-bits in length"}},
    {"DS 1,2", 1, 1, ListingMode::AddressOnly, {}},
    {"DS", 0, 0, ListingMode::AddressAndBytes, {"Invalid operand type"}},
    {"DS 'AB'", 0, 0, ListingMode::AddressAndBytes, {"Invalid operand type"}},
    {"DS A", 0, 0, ListingMode::AddressAndBytes, {"Invalid operand type"}},
    {"DS X", 0, 0, ListingMode::AddressAndBytes, {unknown("X"), "Invalid operand type"}},
    {"ORG 100H", 256, 0, ListingMode::AddressOnly, {}},
    {"ORG 8000H", -32768, 0, ListingMode::AddressOnly, {}},
    {"ORG 'A'", 65, 0, ListingMode::AddressOnly, {}},
};

TEST(StorageDirectives, MoveOrSetTheCounter) {
    for (const StorageCase& c : kStorageCases) {
        Engine engine;
        auto result = engine.line(c.statement);
        EXPECT_EQ(result.locationCounter, c.counter) << c.statement;
        EXPECT_EQ(result.objectCount, c.objectCount) << c.statement;
        EXPECT_EQ(result.mode, c.mode) << c.statement;
        EXPECT_EQ(result.messages, c.messages) << c.statement;
        EXPECT_EQ(result.bytes, Bytes{}) << c.statement;
    }
}

TEST(StorageDirectives, ACounterThatWouldBeNaNIsZero) {
    Engine engine;
    auto lines = engine.assemble("HUGE EQU 1" + std::string(40, '0') + "H\n DS HUGE\n DS 0-HUGE\nX: NOP\n");
    EXPECT_EQ(lines[1].locationCounter, INFINITY);
    EXPECT_EQ(lines[2].locationCounter, 0.0f);
    EXPECT_EQ(lines[3].messages, Messages{});  // no phase error
    EXPECT_EQ(engine.state.symbols.symbolValues[12], 0.0f);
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
    EXPECT_EQ(engine.state.symbols.symbolValues[11], 5.0f);  // the value DB left
    // Z is unknown in pass 1; pass 2 lists the value Z has by then.
    EXPECT_EQ(lines[2].messages, Messages{});
    EXPECT_EQ(lines[2].value1, 2.0f);
    EXPECT_EQ(engine.state.symbols.symbolValues[12], 5.0f);
    EXPECT_EQ(lines[5].messages, Messages{"EQU without a label"});
    EXPECT_EQ(lines[5].mode, ListingMode::AddressAndBytes);
    EXPECT_EQ(engine.state.symbols.symbolValues[13], 2.0f);  // Z keeps its address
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
        {" DB 5,7", 7.0f},
        {" DB 5,Q", 5.0f},          // the last fails: the one before set it
        {" DB 5,'AB'", 5.0f},       // a text sets none
        {" DB 'A','BC',Q", 65.0f},  // nor does a failed one
        {" DB 3+Q", 3.0f},          // the left term set it
        {" DB 'AB'+1", 9.0f},       // unknown at once: the line before set it
        {" DW 1,2,Q", 2.0f},
        {" DW Q", 9.0f},
        {" DW 4,$", 1.0f},
        {" DB " + thirtySevenOnes + "8", 8.0f},  // 38 operands in 79 columns
    };
    for (const Case& c : cases) {
        Engine engine;
        auto lines = engine.assemble(" DB 9\n" + c.list + "\nX EQU Q\nHERE: NOP\n");
        EXPECT_EQ(engine.state.symbols.symbolValues[11], c.value) << c.list;
        EXPECT_EQ(lines[3].messages, Messages{}) << c.list;  // no phase error at HERE
        EXPECT_EQ(engine.state.symbols.symbolValues[12], lines[3].addressBefore) << c.list;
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
        EXPECT_EQ(engine.state.settings.subtitle, c.subtitle) << c.line;
        EXPECT_EQ(lines[0].mode, ListingMode::SourceOnly) << c.line;
        EXPECT_EQ(engine.state.run.lineNumber, 1) << c.line;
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
