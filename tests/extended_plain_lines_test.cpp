// The settling pass counts a plain instruction line by its mnemonic alone:
// it must move the counter as the split and the assembler do, and leave
// every other line (a label, a quote, a !, `MOV MACRO`) to them.
#include <gtest/gtest.h>

#include <string>

#include "extended/line_split.h"
#include "extended/statement_assembly.h"
#include "extended/symbol_table.h"

namespace {

struct PlainCase {
    const char* line;
    bool counted;
};

const PlainCase kPlainCases[] = {
    {"\tMOV\tA,B", true},
    {"        LXI     H,1234H", true},
    {" \t \t \t \t  NOP", true},
    {"\tCALL\t \t  MORE ; to more", true},
    {"\tNOP;c", true},
    {"   \t   \t  ", true},
    {"\t\t; a comment alone", true},
    {"\tMOV\tMACRO", false},
    {"\tMOV \t  macro X", false},
    {"\tJMP\tM$ACRO", false},
    {"LOOP: NOP", false},
    {"LOOP NOP", false},
    {"\tMVI\tA,'x'", false},
    {"\tNOP ! NOP", false},
    {"\tDB\t1", false},
    {"\tNOPE", false},
};

TEST(ExtendedPlainLines, CountedAsTheSplitAndTheAssemblerWouldMoveTheCounter) {
    for (const PlainCase& c : kPlainCases) {
        const std::string line = c.line;
        pellux::extended::SymbolTable countedSymbols, splitSymbols;
        pellux::extended::StatementAssembler counting(countedSymbols), splitting(splitSymbols);
        counting.beginPass(true, false);
        splitting.beginPass(true, false);
        EXPECT_EQ(counting.countPlainInstruction(line), c.counted) << line;
        if (!c.counted) continue;
        for (const pellux::extended::Statement& statement : pellux::extended::splitLine(line))
            splitting.assemble(line, statement, 1);
        EXPECT_EQ(counting.address(), splitting.address()) << line;
    }
}

TEST(ExtendedPlainLines, NoLineWithAQuoteOrABangWhereverItStands) {
    // The line is looked through sixteen bytes a step: every place within
    // and across those steps, in lines short and long.
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string plain = "\tNOP ;" + std::string(length, 'c');
        pellux::extended::SymbolTable symbols;
        pellux::extended::StatementAssembler counting(symbols);
        counting.beginPass(true, false);
        EXPECT_TRUE(counting.countPlainInstruction(plain)) << length;
        for (std::size_t place = 5; place < plain.size(); ++place) {
            for (const char mark : {'\'', '!'}) {
                std::string line = plain;
                line[place] = mark;
                EXPECT_FALSE(counting.countPlainInstruction(line)) << line;
            }
        }
    }
}

}  // namespace
