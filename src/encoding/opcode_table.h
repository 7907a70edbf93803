/*
 * Describes each mnemonic by a base number, a length and a class, which together decide how a
 * statement is encoded and which warnings apply to it. The length separates the two kinds of row:
 * 0 sends the base to the directive handlers as a DirectiveCode, any other value makes it an
 * opcode into which the class mixes the operands. findOpcode reaches the rows through a hash built
 * from the table when compiling, so the lookup itself does not rely on their order.
 */
#pragma once
// The built-in table of the 80 instructions and 8 directives, fixed when
// compiling, and the one lookup of a mnemonic in it.
#include <array>
#include <string_view>

namespace pellux {

// Tells which operands enter the opcode byte and which one supplies the immediate.
// InstructionEncoder::encode and warnAboutInstruction both switch on it, so a new class needs a
// case in each.
enum class InstructionClass : int {
    // base + 8 * first + second: MOV M,E gives 64 + 48 + 3 = 115 (73H).
    MoveRegisters = 1,
    // base + 8 * first, the second operand being the immediate of a 2-byte row: MVI M gives 6 + 48
    // = 54 (36H).
    DestinationRegister = 2,
    // base + 16 * pair for B, D, H and SP, the second operand being the word of a 3-byte row: LXI
    // SP gives 1 + 48 = 49 (31H).
    RegisterPair = 3,
    // The base is the whole opcode and an immediate comes from the first operand: JMP 1234H gives
    // C3H, 34H, 12H.
    NoRegister = 4,
    // base + 16 * pair, for B and D only: LDAX D gives 10 + 16 = 26 (1AH).
    IndirectPair = 5,
    // base + register, unscaled: ADD M gives 128 + 6 = 134 (86H).
    SourceRegister = 6,
    // base + 8 * number, for 0 to 7: RST 2 gives 199 + 16 = 215 (D7H).
    Restart = 7,
    // As RegisterPair, but with PSW in the place of SP: POP PSW gives 193 + 48 = 241 (F1H).
    StackPair = 8,
    // Goes with length 0, on which encodeStatement branches before any instruction is encoded.
    Directive = 9,
};

// The numbers must match the base column of the directive rows, as that column is cast to this
// type: EQU has base 8 there.
enum class DirectiveCode : int { DB = 1, DW = 2, DS = 3, ORG = 4, END = 5, TITLE = 6, EJECT = 7, EQU = 8 };

// A row lives in a constant table for the whole run, so pointers to it can be kept, as
// RecordedEvaluations does.
struct Opcode {
    // Must be unique and at most seven characters long: the hash in opcode_table.cpp packs it into
    // one integer, and two equal keys would collide under every multiplier.
    std::string_view mnemonic;
    // Where a register or number is added in, its bits are 0 here, so that a valid code cannot
    // carry into the neighbouring bits.
    int base;    // the base opcode, or the directive code of a directive
    // Counts the opcode byte as well, so an instruction has 1 to 3; the location counter advances
    // by it.
    int length;  // 0 for a directive
    InstructionClass instructionClass;
};

// In ascending order of character codes.
inline constexpr std::array kOpcodes = {
    Opcode{"ACI", 206, 2, InstructionClass::NoRegister},
    Opcode{"ADC", 136, 1, InstructionClass::SourceRegister},
    Opcode{"ADD", 128, 1, InstructionClass::SourceRegister},
    Opcode{"ADI", 198, 2, InstructionClass::NoRegister},
    Opcode{"ANA", 160, 1, InstructionClass::SourceRegister},
    Opcode{"ANI", 230, 2, InstructionClass::NoRegister},
    Opcode{"CALL", 205, 3, InstructionClass::NoRegister},
    Opcode{"CC", 220, 3, InstructionClass::NoRegister},
    Opcode{"CM", 252, 3, InstructionClass::NoRegister},
    Opcode{"CMA", 47, 1, InstructionClass::NoRegister},
    Opcode{"CMC", 63, 1, InstructionClass::NoRegister},
    Opcode{"CMP", 184, 1, InstructionClass::SourceRegister},
    Opcode{"CNC", 212, 3, InstructionClass::NoRegister},
    Opcode{"CNZ", 196, 3, InstructionClass::NoRegister},
    Opcode{"CP", 244, 3, InstructionClass::NoRegister},
    Opcode{"CPE", 236, 3, InstructionClass::NoRegister},
    Opcode{"CPI", 254, 2, InstructionClass::NoRegister},
    Opcode{"CPO", 228, 3, InstructionClass::NoRegister},
    Opcode{"CZ", 204, 3, InstructionClass::NoRegister},
    Opcode{"DAA", 39, 1, InstructionClass::NoRegister},
    Opcode{"DAD", 9, 1, InstructionClass::RegisterPair},
    Opcode{"DB", 1, 0, InstructionClass::Directive},
    Opcode{"DCR", 5, 1, InstructionClass::DestinationRegister},
    Opcode{"DCX", 11, 1, InstructionClass::RegisterPair},
    Opcode{"DI", 243, 1, InstructionClass::NoRegister},
    Opcode{"DS", 3, 0, InstructionClass::Directive},
    Opcode{"DW", 2, 0, InstructionClass::Directive},
    Opcode{"EI", 251, 1, InstructionClass::NoRegister},
    Opcode{"EJECT", 7, 0, InstructionClass::Directive},
    Opcode{"END", 5, 0, InstructionClass::Directive},
    Opcode{"EQU", 8, 0, InstructionClass::Directive},
    Opcode{"HLT", 118, 1, InstructionClass::NoRegister},
    Opcode{"IN", 219, 2, InstructionClass::NoRegister},
    Opcode{"INR", 4, 1, InstructionClass::DestinationRegister},
    Opcode{"INX", 3, 1, InstructionClass::RegisterPair},
    Opcode{"JC", 218, 3, InstructionClass::NoRegister},
    Opcode{"JM", 250, 3, InstructionClass::NoRegister},
    Opcode{"JMP", 195, 3, InstructionClass::NoRegister},
    Opcode{"JNC", 210, 3, InstructionClass::NoRegister},
    Opcode{"JNZ", 194, 3, InstructionClass::NoRegister},
    Opcode{"JP", 242, 3, InstructionClass::NoRegister},
    Opcode{"JPE", 234, 3, InstructionClass::NoRegister},
    Opcode{"JPO", 226, 3, InstructionClass::NoRegister},
    Opcode{"JZ", 202, 3, InstructionClass::NoRegister},
    Opcode{"LDA", 58, 3, InstructionClass::NoRegister},
    Opcode{"LDAX", 10, 1, InstructionClass::IndirectPair},
    Opcode{"LHLD", 42, 3, InstructionClass::NoRegister},
    Opcode{"LXI", 1, 3, InstructionClass::RegisterPair},
    Opcode{"MOV", 64, 1, InstructionClass::MoveRegisters},
    Opcode{"MVI", 6, 2, InstructionClass::DestinationRegister},
    Opcode{"NOP", 0, 1, InstructionClass::NoRegister},
    Opcode{"ORA", 176, 1, InstructionClass::SourceRegister},
    Opcode{"ORG", 4, 0, InstructionClass::Directive},
    Opcode{"ORI", 246, 2, InstructionClass::NoRegister},
    Opcode{"OUT", 211, 2, InstructionClass::NoRegister},
    Opcode{"PCHL", 233, 1, InstructionClass::NoRegister},
    Opcode{"POP", 193, 1, InstructionClass::StackPair},
    Opcode{"PUSH", 197, 1, InstructionClass::StackPair},
    Opcode{"RAL", 23, 1, InstructionClass::NoRegister},
    Opcode{"RAR", 31, 1, InstructionClass::NoRegister},
    Opcode{"RC", 216, 1, InstructionClass::NoRegister},
    Opcode{"RET", 201, 1, InstructionClass::NoRegister},
    Opcode{"RIM", 32, 1, InstructionClass::NoRegister},
    Opcode{"RLC", 7, 1, InstructionClass::NoRegister},
    Opcode{"RM", 248, 1, InstructionClass::NoRegister},
    Opcode{"RNC", 208, 1, InstructionClass::NoRegister},
    Opcode{"RNZ", 192, 1, InstructionClass::NoRegister},
    Opcode{"RP", 240, 1, InstructionClass::NoRegister},
    Opcode{"RPE", 232, 1, InstructionClass::NoRegister},
    Opcode{"RPO", 224, 1, InstructionClass::NoRegister},
    Opcode{"RRC", 15, 1, InstructionClass::NoRegister},
    Opcode{"RST", 199, 1, InstructionClass::Restart},
    Opcode{"RZ", 200, 1, InstructionClass::NoRegister},
    Opcode{"SBB", 152, 1, InstructionClass::SourceRegister},
    Opcode{"SBI", 222, 2, InstructionClass::NoRegister},
    Opcode{"SHLD", 34, 3, InstructionClass::NoRegister},
    Opcode{"SIM", 48, 1, InstructionClass::NoRegister},
    Opcode{"SPHL", 249, 1, InstructionClass::NoRegister},
    Opcode{"STA", 50, 3, InstructionClass::NoRegister},
    Opcode{"STAX", 2, 1, InstructionClass::IndirectPair},
    Opcode{"STC", 55, 1, InstructionClass::NoRegister},
    Opcode{"SUB", 144, 1, InstructionClass::SourceRegister},
    Opcode{"SUI", 214, 2, InstructionClass::NoRegister},
    Opcode{"TITLE", 6, 0, InstructionClass::Directive},
    Opcode{"XCHG", 235, 1, InstructionClass::NoRegister},
    Opcode{"XRA", 168, 1, InstructionClass::SourceRegister},
    Opcode{"XRI", 238, 2, InstructionClass::NoRegister},
    Opcode{"XTHL", 227, 1, InstructionClass::NoRegister},
};

// The row of one of the table's mnemonics (upper case, as the statement is
// folded), or nullptr for any other text.
const Opcode* findOpcode(std::string_view mnemonic);

}  // namespace pellux
