// The word tables of the extended language, searched by a packed key: every
// spelling of a word finds it, case and $ ignored, and nothing else does.
#include <gtest/gtest.h>

#include <string>

#include "encoding/opcode_table.h"
#include "extended/words.h"

using pellux::extended::canonicalName;
using pellux::extended::canonicalNameInto;
using pellux::extended::wordFacts;
using pellux::extended::wordKey;

namespace {

// Each row pairs one spelling with the facts wordFacts must return for it. Two tests walk the
// rows: one compares the four facts directly, the other follows the mnemonic rows through
// opcodeRow into kOpcodes. The tests of wordKey and of the canonical forms use names of their own.
struct WordCase {
    const char* spelling;
    bool mnemonic;
    bool reserved;
    bool operatorWord;
    // -1 when the spelling names no register. The code alone does not identify one: M, PSW and SP
    // all give 6.
    int registerCode;
};

// Register names are expected with reserved false, while operator words count as reserved too. MO
// and MOVE catch a search that would accept a prefix or a longer name.
const WordCase kWordCases[] = {
    {"MOV", true, true, false, -1},
    {"m$o$v", true, true, false, -1},
    {"Xthl", true, true, false, -1},
    {"INCLUDE", false, true, false, -1},
    {"in$clude", false, true, false, -1},
    {"INCLUDES", false, false, false, -1},  // eight characters: longer than any word
    {"ENDIF", false, true, false, -1},
    {"nul", false, true, true, -1},
    {"Mod", false, true, true, -1},
    {"high", false, true, true, -1},
    {"psw", false, false, false, 6},
    {"S$P", false, false, false, 6},
    {"a", false, false, false, 7},
    {"A$", false, false, false, 7},
    {"m", false, false, false, 6},
    {"AB", false, false, false, -1},
    {"LOOP", false, false, false, -1},
    {"MOVE", false, false, false, -1},
    {"MO", false, false, false, -1},
    {"$$$", false, false, false, -1},
    {"?MOV", false, false, false, -1},
    {"MOV_", false, false, false, -1},
};

TEST(ExtendedWords, EverySpellingOfAWordFindsItAndNoOtherNameDoes) {
    for (const WordCase& c : kWordCases) {
        const pellux::extended::WordFacts facts = wordFacts(c.spelling);
        EXPECT_EQ(facts.mnemonic, c.mnemonic) << c.spelling;
        EXPECT_EQ(facts.reserved, c.reserved) << c.spelling;
        EXPECT_EQ(facts.operatorWord, c.operatorWord) << c.spelling;
        EXPECT_EQ(facts.registerCode, c.registerCode) << c.spelling;
    }
}

TEST(ExtendedWords, KeysOfDifferentNamesDiffer) {
    // The length is part of the key: a name is not the same as itself with NUL bytes behind.
    EXPECT_NE(wordKey("A"), wordKey(std::string_view("A\0", 2)));
    EXPECT_NE(wordKey("AB"), wordKey("BA"));
    EXPECT_EQ(wordKey("a$b"), wordKey("AB"));
    // Key 0 means the name has none, as it keeps more than seven characters once each $ is
    // dropped.
    EXPECT_EQ(wordKey("ABCDEFGH"), 0u);
    EXPECT_NE(wordKey("ABCDEFG"), 0u);
    // Eight characters as written, but the $ does not count, so seven remain and the key exists.
    EXPECT_NE(wordKey("ABCDEFG$"), 0u);
}

TEST(ExtendedWords, TheReusedAndTheHeldCanonicalFormsAreTheCanonicalName) {
    // Starts longer than most results and is carried from name to name, so text left behind by
    // canonicalNameInto would show up in the comparison.
    std::string reused = "a longer text left from the name before";
    const std::string sixtyFour(64, 'q');
    // 66 characters as written, 65 in canonical form: one more than sixtyFour.
    const std::string past = sixtyFour + "$r";
    for (const std::string& name : {std::string("loop"), std::string("Lo$op$"), std::string("$"), std::string(),
                                    std::string("x?@_9"), sixtyFour, past, "$" + past + "$"}) {
        canonicalNameInto(name, reused);
        EXPECT_EQ(reused, canonicalName(name)) << name;
        EXPECT_EQ(pellux::extended::FoldedName(name).view(), canonicalName(name)) << name;
        // From the key, or folded when the name has none (longer than 7).
        EXPECT_EQ(pellux::extended::FoldedName(name, wordKey(name)).view(), canonicalName(name)) << name;
    }
}

TEST(ExtendedWords, AnInstructionsFactsGiveItsRowOfTheOpcodeTable) {
    for (const WordCase& c : kWordCases) {
        const pellux::extended::WordFacts facts = wordFacts(c.spelling);
        if (!c.mnemonic) {
            EXPECT_EQ(facts.opcodeRow, pellux::extended::WordFacts::kNoOpcodeRow) << c.spelling;
            continue;
        }
        // Must stop the test on failure, since the next line indexes the table with this row.
        ASSERT_LT(facts.opcodeRow, pellux::kOpcodes.size()) << c.spelling;
        const pellux::Opcode& row = pellux::kOpcodes[facts.opcodeRow];
        EXPECT_EQ(row.mnemonic, canonicalName(c.spelling)) << c.spelling;
        EXPECT_NE(row.length, 0) << c.spelling;
    }
}

}  // namespace
