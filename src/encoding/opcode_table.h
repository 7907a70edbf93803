#pragma once
#include <array>
#include <string>
#include <string_view>

namespace pellux {

enum class InstructionClass : int {
    MoveRegisters = 1,
    DestinationRegister = 2,
    RegisterPair = 3,
    NoRegister = 4,
    IndirectPair = 5,
    SourceRegister = 6,
    Restart = 7,
    StackPair = 8,
    Directive = 9,
};

enum class DirectiveCode : int { DB = 1, DW = 2, DS = 3, ORG = 4, END = 5, TITLE = 6, EJECT = 7, EQU = 8 };

struct OpcodeTable {
    // Slots 1 to 89 in use (89 is the terminator); slot 0 is never used.
    std::array<std::string, 91> opcodeMnemonics{};
    std::array<int, 91> opcodeValues{};
    std::array<int, 91> opcodeLengths{};
    std::array<int, 91> opcodeClasses{};
    int opcodeCount = 0;

    int lengthAt(int slot) const { return opcodeLengths[static_cast<std::size_t>(slot)]; }
};

struct OpcodeLookup {
    bool opcodeFound = false;
    // The row found; on a miss the slot the scan stopped at.
    int opcodeIndex = 0;
};

// Fills slots 1 to 89 (88 rows and the "***" terminator) in ascending order.
void loadOpcodeTable(OpcodeTable& table);
// Finds a mnemonic as searchOpcodeByProbes does, through a hash for the
// table's own mnemonics.
OpcodeLookup lookupOpcode(const OpcodeTable& table, std::string_view mnemonic);
// Seven probes of shrinking step, then an upward scan.
OpcodeLookup searchOpcodeByProbes(const OpcodeTable& table, std::string_view mnemonic);
// The slot of one of the table's own mnemonics (where lookupOpcode finds
// it), or 0 for any other text.
int slotOfMnemonic(std::string_view mnemonic);

}  // namespace pellux
