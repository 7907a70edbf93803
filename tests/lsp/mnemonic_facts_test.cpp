// The hover's facts of the instructions against the opcode table.
#include <gtest/gtest.h>

#include "encoding/opcode_table.h"
#include "lsp/mnemonic_facts.h"

namespace {

TEST(MnemonicFacts, OneRowForEachInstructionOfTheOpcodeTable) {
    // Only rows of the opcode table that are not directives are counted. As each of them must find
    // its facts, an equal count at the end shows that the facts table has no row beyond them.
    std::size_t instructions = 0;
    for (const pellux::Opcode& opcode : pellux::kOpcodes) {
        const pellux::lsp::MnemonicFacts* facts = pellux::lsp::findMnemonicFacts(opcode.mnemonic);
        if (opcode.instructionClass == pellux::InstructionClass::Directive) {
            EXPECT_EQ(facts, nullptr) << opcode.mnemonic;
            EXPECT_FALSE(pellux::lsp::directiveSummary(opcode.mnemonic).empty()) << opcode.mnemonic;
            continue;
        }
        ++instructions;
        ASSERT_NE(facts, nullptr) << opcode.mnemonic;
        // The 8085 column must be filled on each row, but the 8080 column is not checked here: RIM
        // and SIM leave it empty, as the next test expects.
        EXPECT_FALSE(facts->states8085.empty()) << opcode.mnemonic;
        EXPECT_FALSE(facts->flags.empty()) << opcode.mnemonic;
    }
    EXPECT_EQ(instructions, pellux::lsp::kMnemonicFacts.size());
}

TEST(MnemonicFacts, TheTwoProcessorsApart) {
    struct Case {
        const char* mnemonic;
        const char* states8080;
        const char* states8085;
    };
    // The part in parentheses applies when an operand is M, the memory cell. A pair such as 7/10
    // gives the states of a conditional jump not taken and taken.
    const Case cases[] = {{"MOV", "5 (M: 7)", "4 (M: 7)"},
                          {"INX", "5", "6"},
                          {"CALL", "17", "18"},
                          {"JNZ", "10", "7/10"},
                          {"XTHL", "18", "16"},
                          {"RIM", "", "4"},
                          {"SIM", "", "4"}};
    for (const Case& c : cases) {
        const pellux::lsp::MnemonicFacts* facts = pellux::lsp::findMnemonicFacts(c.mnemonic);
        ASSERT_NE(facts, nullptr);
        EXPECT_EQ(facts->states8080, c.states8080) << c.mnemonic;
        EXPECT_EQ(facts->states8085, c.states8085) << c.mnemonic;
    }
}

TEST(MnemonicFacts, FormsAndBytesByClass) {
    struct Case {
        const char* mnemonic;
        const char* forms;
        const char* bytes;
    };
    // The rows spread over the operand shapes, and the byte text is a formula to fill in: MOV B,C
    // is 40H + 8*0 + 1 = 41H, PUSH PSW is 0C5H + 16*3 = 0F5H and RST 7 is 0C7H + 8*7 = 0FFH.
    // Hexadecimal constants that begin with a letter carry a leading zero, as the assembler's own
    // numbers do.
    const Case cases[] = {
        {"MOV", "MOV r,r", "40H + 8*dst + src"},
        {"MVI", "MVI r,data8", "06H + 8*r, data"},
        {"LXI", "LXI rp,data16", "01H + 16*rp, data low, data high"},
        {"PUSH", "PUSH B|D|H|PSW", "0C5H + 16*rp"},
        {"RST", "RST n (0 to 7)", "0C7H + 8*n"},
        {"JMP", "JMP address", "0C3H, address low, address high"},
        {"OUT", "OUT port", "0D3H, port"},
        {"CMA", "CMA", "2FH"},
    };
    for (const Case& c : cases) {
        const pellux::Opcode* opcode = pellux::findOpcode(c.mnemonic);
        ASSERT_NE(opcode, nullptr);
        EXPECT_EQ(pellux::lsp::operandForms(*opcode), c.forms);
        EXPECT_EQ(pellux::lsp::byteForms(*opcode), c.bytes);
    }
}

}  // namespace
