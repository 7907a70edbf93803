/*
 * Gives the hover its wording for each instruction: a compile-time table with one row per
 * mnemonic, and the functions that read it and word an encoding. findMnemonicFacts leads from a
 * mnemonic to its row, while operandForms and byteForms start from a row of the opcode table, so
 * the hover joins the two tables by mnemonic. Directives have no row here; directiveSummary
 * answers for them. The rows stand in alphabetical order, and each conditional call, jump and
 * return has its own.
 */
#pragma once
// What the hover shows of an instruction beside the opcode table: what it
// does, its clock states on the 8080 and on the 8085 (they differ: MOV r,r
// takes 5 and 4) and the flags it changes. A state count "a/b" is a
// condition not met / met.
#include <array>
#include <string>
#include <string_view>

#include "encoding/opcode_table.h"

namespace pellux::lsp {

// A row of text for display. The views own nothing; the rows below point at string literals, which
// last as long as the program. The rows are filled by position and the five fields share one type,
// so two columns given in the wrong order still compile.
struct MnemonicFacts {
    // Upper case in every row, without operands: the forms of MOV share one row.
    std::string_view mnemonic;
    // A phrase that speaks of "register" even where the operand can be M, the byte at the address
    // in HL. In the RST row n is the operand, so RST 3 calls address 24, which is 18H.
    std::string_view summary;
    // RIM and SIM are the two rows that leave this empty. Whoever shows the row has to test for
    // that before printing a count.
    std::string_view states8080;  // empty: not an 8080 instruction
    // A count in brackets after "M:" holds when an operand is M: on the 8085 MOV A,B takes 4
    // states and MOV A,M takes 7. With a slash, JZ takes 7 states when it falls through and 10
    // when it jumps, while the 8080 spends 10 either way and so has a single number in its column.
    std::string_view states8085;
    // Free text rather than a set to be tested: it can carry a condition or an effect, as in "none
    // (POP PSW: all)" or "Z S P AC, CY reset".
    std::string_view flags;  // "none", or the flags changed
};

// Zero, sign, parity, carry and auxiliary carry, shared by the additions, subtractions, compares
// and DAA so that their rows read alike. INR and DCR leave the carry alone, so their rows spell
// out a shorter list instead of using this one.
inline constexpr std::string_view kArithmeticFlags = "Z S P CY AC";

// clang-format off
inline constexpr std::array kMnemonicFacts = {
    MnemonicFacts{"ACI", "add data and carry to A", "7", "7", kArithmeticFlags},
    MnemonicFacts{"ADC", "add register and carry to A", "4 (M: 7)", "4 (M: 7)", kArithmeticFlags},
    MnemonicFacts{"ADD", "add register to A", "4 (M: 7)", "4 (M: 7)", kArithmeticFlags},
    MnemonicFacts{"ADI", "add data to A", "7", "7", kArithmeticFlags},
    MnemonicFacts{"ANA", "AND register with A", "4 (M: 7)", "4 (M: 7)", "Z S P AC, CY reset"},
    MnemonicFacts{"ANI", "AND data with A", "7", "7", "Z S P AC, CY reset"},
    MnemonicFacts{"CALL", "call subroutine", "17", "18", "none"},
    MnemonicFacts{"CC", "call if carry", "11/17", "9/18", "none"},
    MnemonicFacts{"CM", "call if minus", "11/17", "9/18", "none"},
    MnemonicFacts{"CMA", "complement A", "4", "4", "none"},
    MnemonicFacts{"CMC", "complement carry", "4", "4", "CY"},
    MnemonicFacts{"CMP", "compare register with A", "4 (M: 7)", "4 (M: 7)", kArithmeticFlags},
    MnemonicFacts{"CNC", "call if no carry", "11/17", "9/18", "none"},
    MnemonicFacts{"CNZ", "call if not zero", "11/17", "9/18", "none"},
    MnemonicFacts{"CP", "call if plus", "11/17", "9/18", "none"},
    MnemonicFacts{"CPE", "call if parity even", "11/17", "9/18", "none"},
    MnemonicFacts{"CPI", "compare data with A", "7", "7", kArithmeticFlags},
    MnemonicFacts{"CPO", "call if parity odd", "11/17", "9/18", "none"},
    MnemonicFacts{"CZ", "call if zero", "11/17", "9/18", "none"},
    MnemonicFacts{"DAA", "decimal adjust A", "4", "4", kArithmeticFlags},
    MnemonicFacts{"DAD", "add register pair to HL", "10", "10", "CY"},
    MnemonicFacts{"DCR", "decrement register", "5 (M: 10)", "4 (M: 10)", "Z S P AC"},
    MnemonicFacts{"DCX", "decrement register pair", "5", "6", "none"},
    MnemonicFacts{"DI", "disable interrupts", "4", "4", "none"},
    MnemonicFacts{"EI", "enable interrupts", "4", "4", "none"},
    MnemonicFacts{"HLT", "halt", "7", "5", "none"},
    MnemonicFacts{"IN", "input from port to A", "10", "10", "none"},
    MnemonicFacts{"INR", "increment register", "5 (M: 10)", "4 (M: 10)", "Z S P AC"},
    MnemonicFacts{"INX", "increment register pair", "5", "6", "none"},
    MnemonicFacts{"JC", "jump if carry", "10", "7/10", "none"},
    MnemonicFacts{"JM", "jump if minus", "10", "7/10", "none"},
    MnemonicFacts{"JMP", "jump", "10", "10", "none"},
    MnemonicFacts{"JNC", "jump if no carry", "10", "7/10", "none"},
    MnemonicFacts{"JNZ", "jump if not zero", "10", "7/10", "none"},
    MnemonicFacts{"JP", "jump if plus", "10", "7/10", "none"},
    MnemonicFacts{"JPE", "jump if parity even", "10", "7/10", "none"},
    MnemonicFacts{"JPO", "jump if parity odd", "10", "7/10", "none"},
    MnemonicFacts{"JZ", "jump if zero", "10", "7/10", "none"},
    MnemonicFacts{"LDA", "load A from memory", "13", "13", "none"},
    MnemonicFacts{"LDAX", "load A from the address in BC or DE", "7", "7", "none"},
    MnemonicFacts{"LHLD", "load HL from memory", "16", "16", "none"},
    MnemonicFacts{"LXI", "load register pair with data", "10", "10", "none"},
    MnemonicFacts{"MOV", "copy register to register", "5 (M: 7)", "4 (M: 7)", "none"},
    MnemonicFacts{"MVI", "load register with data", "7 (M: 10)", "7 (M: 10)", "none"},
    MnemonicFacts{"NOP", "no operation", "4", "4", "none"},
    MnemonicFacts{"ORA", "OR register with A", "4 (M: 7)", "4 (M: 7)", "Z S P, CY AC reset"},
    MnemonicFacts{"ORI", "OR data with A", "7", "7", "Z S P, CY AC reset"},
    MnemonicFacts{"OUT", "output A to port", "10", "10", "none"},
    MnemonicFacts{"PCHL", "jump to the address in HL", "5", "6", "none"},
    MnemonicFacts{"POP", "pop register pair from the stack", "10", "10", "none (POP PSW: all)"},
    MnemonicFacts{"PUSH", "push register pair onto the stack", "11", "12", "none"},
    MnemonicFacts{"RAL", "rotate A left through carry", "4", "4", "CY"},
    MnemonicFacts{"RAR", "rotate A right through carry", "4", "4", "CY"},
    MnemonicFacts{"RC", "return if carry", "5/11", "6/12", "none"},
    MnemonicFacts{"RET", "return", "10", "10", "none"},
    MnemonicFacts{"RIM", "read interrupt mask and serial input", "", "4", "none"},
    MnemonicFacts{"RLC", "rotate A left", "4", "4", "CY"},
    MnemonicFacts{"RM", "return if minus", "5/11", "6/12", "none"},
    MnemonicFacts{"RNC", "return if no carry", "5/11", "6/12", "none"},
    MnemonicFacts{"RNZ", "return if not zero", "5/11", "6/12", "none"},
    MnemonicFacts{"RP", "return if plus", "5/11", "6/12", "none"},
    MnemonicFacts{"RPE", "return if parity even", "5/11", "6/12", "none"},
    MnemonicFacts{"RPO", "return if parity odd", "5/11", "6/12", "none"},
    MnemonicFacts{"RRC", "rotate A right", "4", "4", "CY"},
    MnemonicFacts{"RST", "restart: call 8 * n", "11", "12", "none"},
    MnemonicFacts{"RZ", "return if zero", "5/11", "6/12", "none"},
    MnemonicFacts{"SBB", "subtract register and borrow from A", "4 (M: 7)", "4 (M: 7)", kArithmeticFlags},
    MnemonicFacts{"SBI", "subtract data and borrow from A", "7", "7", kArithmeticFlags},
    MnemonicFacts{"SHLD", "store HL to memory", "16", "16", "none"},
    MnemonicFacts{"SIM", "set interrupt mask and serial output", "", "4", "none"},
    MnemonicFacts{"SPHL", "copy HL to SP", "5", "6", "none"},
    MnemonicFacts{"STA", "store A to memory", "13", "13", "none"},
    MnemonicFacts{"STAX", "store A at the address in BC or DE", "7", "7", "none"},
    MnemonicFacts{"STC", "set carry", "4", "4", "CY"},
    MnemonicFacts{"SUB", "subtract register from A", "4 (M: 7)", "4 (M: 7)", kArithmeticFlags},
    MnemonicFacts{"SUI", "subtract data from A", "7", "7", kArithmeticFlags},
    MnemonicFacts{"XCHG", "exchange HL and DE", "4", "4", "none"},
    MnemonicFacts{"XRA", "exclusive-OR register with A", "4 (M: 7)", "4 (M: 7)", "Z S P, CY AC reset"},
    MnemonicFacts{"XRI", "exclusive-OR data with A", "7", "7", "Z S P, CY AC reset"},
    MnemonicFacts{"XTHL", "exchange HL with the top of the stack", "18", "16", "none"},
};
// clang-format on

// The row of an instruction (not a directive), or nullptr.
const MnemonicFacts* findMnemonicFacts(std::string_view mnemonic);

// The operand forms of a row of the opcode table ("MOV r,r", "LXI rp,data16").
std::string operandForms(const Opcode& opcode);
// How the bytes are formed ("40H + 8*dst + src", "C3H, address low, high").
std::string byteForms(const Opcode& opcode);
// A line on a directive.
std::string_view directiveSummary(std::string_view directive);

}  // namespace pellux::lsp
