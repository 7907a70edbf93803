// The bytes of DB in the extended language: texts alone, texts with an
// apostrophe written twice, a text whose last character takes an
// expression, and expressions, in the pass that writes and in one that
// only counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "extended/line_split.h"
#include "extended/statement_assembly.h"
#include "extended/symbol_table.h"

namespace {

struct DataCase {
    const char* operands;
    std::vector<std::uint8_t> bytes;
    std::size_t notes;
};

const DataCase kDataCases[] = {
    {"'A'", {0x41}, 0},
    {"'AB'", {0x41, 0x42}, 0},
    {"'hello$'", {'h', 'e', 'l', 'l', 'o', '$'}, 0},
    {"'It''s'", {'I', 't', '\'', 's'}, 0},
    {"''''", {0x27}, 0},
    {"'AB'+1", {0x41, 0x43}, 0},
    {"'A'+1", {0x42}, 0},
    {"'A' + 1", {0x42}, 0},
    {"'A',1,'BC' , 2", {0x41, 0x01, 0x42, 0x43, 0x02}, 0},
    {"'a;b!c'", {'a', ';', 'b', '!', 'c'}, 0},
    {"''", {0x00}, 1},
    {"'ABC'*2", {0x41, 0x42, 0x86}, 0},
    {"C", {0x01}, 1},  // a register used as a number (a warning)
    {"300", {0x2C}, 1},
};

std::vector<std::uint8_t> assembled(const std::string& line, bool writing, std::size_t& notes) {
    pellux::extended::SymbolTable symbols;
    pellux::extended::StatementAssembler assembler(symbols);
    assembler.beginPass(true, writing);
    std::vector<std::uint8_t> bytes;
    notes = 0;
    for (const pellux::extended::Statement& statement : pellux::extended::splitLine(line)) {
        const pellux::extended::AssembledStatement out = assembler.assemble(line, statement, 1);
        bytes.insert(bytes.end(), out.bytes.begin(), out.bytes.end());
        notes += out.notes.size();
    }
    return bytes;
}

TEST(ExtendedDataBytes, EachOperandGivesItsBytes) {
    for (const DataCase& c : kDataCases) {
        const std::string line = std::string(" DB ") + c.operands;
        std::size_t notes = 0;
        EXPECT_EQ(assembled(line, true, notes), c.bytes) << line;
        EXPECT_EQ(notes, c.notes) << line;
        // A pass that only counts takes as many bytes.
        EXPECT_EQ(assembled(line, false, notes).size(), c.bytes.size()) << line;
    }
}

}  // namespace
