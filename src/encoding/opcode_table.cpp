#include "encoding/opcode_table.h"

#include <cstdint>
#include <string_view>

namespace pellux {

namespace {

struct OpcodeRow {
    const char* mnemonic;
    int base;  // base opcode, or the directive code of a class 9 row
    int length;
    int instructionClass;
};

// In ascending order of character codes; the lookup depends on it.
constexpr OpcodeRow kOpcodeRows[] = {
    {"ACI", 206, 2, 4},
    {"ADC", 136, 1, 6},
    {"ADD", 128, 1, 6},
    {"ADI", 198, 2, 4},
    {"ANA", 160, 1, 6},
    {"ANI", 230, 2, 4},
    {"CALL", 205, 3, 4},
    {"CC", 220, 3, 4},
    {"CM", 252, 3, 4},
    {"CMA", 47, 1, 4},
    {"CMC", 63, 1, 4},
    {"CMP", 184, 1, 6},
    {"CNC", 212, 3, 4},
    {"CNZ", 196, 3, 4},
    {"CP", 244, 3, 4},
    {"CPE", 236, 3, 4},
    {"CPI", 254, 2, 4},
    {"CPO", 228, 3, 4},
    {"CZ", 204, 3, 4},
    {"DAA", 39, 1, 4},
    {"DAD", 9, 1, 3},
    {"DB", 1, 0, 9},
    {"DCR", 5, 1, 2},
    {"DCX", 11, 1, 3},
    {"DI", 243, 1, 4},
    {"DS", 3, 0, 9},
    {"DW", 2, 0, 9},
    {"EI", 251, 1, 4},
    {"EJECT", 7, 0, 9},
    {"END", 5, 0, 9},
    {"EQU", 8, 0, 9},
    {"HLT", 118, 1, 4},
    {"IN", 219, 2, 4},
    {"INR", 4, 1, 2},
    {"INX", 3, 1, 3},
    {"JC", 218, 3, 4},
    {"JM", 250, 3, 4},
    {"JMP", 195, 3, 4},
    {"JNC", 210, 3, 4},
    {"JNZ", 194, 3, 4},
    {"JP", 242, 3, 4},
    {"JPE", 234, 3, 4},
    {"JPO", 226, 3, 4},
    {"JZ", 202, 3, 4},
    {"LDA", 58, 3, 4},
    {"LDAX", 10, 1, 5},
    {"LHLD", 42, 3, 4},
    {"LXI", 1, 3, 3},
    {"MOV", 64, 1, 1},
    {"MVI", 6, 2, 2},
    {"NOP", 0, 1, 4},
    {"ORA", 176, 1, 6},
    {"ORG", 4, 0, 9},
    {"ORI", 246, 2, 4},
    {"OUT", 211, 2, 4},
    {"PCHL", 233, 1, 4},
    {"POP", 193, 1, 8},
    {"PUSH", 197, 1, 8},
    {"RAL", 23, 1, 4},
    {"RAR", 31, 1, 4},
    {"RC", 216, 1, 4},
    {"RET", 201, 1, 4},
    {"RIM", 32, 1, 4},
    {"RLC", 7, 1, 4},
    {"RM", 248, 1, 4},
    {"RNC", 208, 1, 4},
    {"RNZ", 192, 1, 4},
    {"RP", 240, 1, 4},
    {"RPE", 232, 1, 4},
    {"RPO", 224, 1, 4},
    {"RRC", 15, 1, 4},
    {"RST", 199, 1, 7},
    {"RZ", 200, 1, 4},
    {"SBB", 152, 1, 6},
    {"SBI", 222, 2, 4},
    {"SHLD", 34, 3, 4},
    {"SIM", 48, 1, 4},
    {"SPHL", 249, 1, 4},
    {"STA", 50, 3, 4},
    {"STAX", 2, 1, 5},
    {"STC", 55, 1, 4},
    {"SUB", 144, 1, 6},
    {"SUI", 214, 2, 4},
    {"TITLE", 6, 0, 9},
    {"XCHG", 235, 1, 4},
    {"XRA", 168, 1, 6},
    {"XRI", 238, 2, 4},
    {"XTHL", 227, 1, 4},
    {"***", 0, 0, 0},
};

int halve(int n) {
    // Half, to the nearest integer with ties to even: 11 gives 6, 3 gives 2.
    int half = n / 2;
    if (n % 2 != 0 && half % 2 != 0) ++half;
    return half;
}

}  // namespace

void loadOpcodeTable(OpcodeTable& table) {
    int slot = 0;
    for (const OpcodeRow& row : kOpcodeRows) {
        ++slot;
        const auto index = static_cast<std::size_t>(slot);
        table.opcodeMnemonics[index] = row.mnemonic;
        table.opcodeValues[index] = row.base;
        table.opcodeLengths[index] = row.length;
        table.opcodeClasses[index] = row.instructionClass;
        if (table.opcodeMnemonics[index] == "***") break;
    }
    table.opcodeCount = slot - 1;
}

namespace {

constexpr int kKeyBits = 10;
constexpr std::size_t kKeySlots = std::size_t{1} << kKeyBits;

// Up to seven characters and the length in one integer, so that equal keys
// mean equal texts; 0 for a longer text.
constexpr std::uint64_t packedKey(std::string_view text) {
    if (text.size() > 7) return 0;
    std::uint64_t key = text.size();
    for (char c : text) key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

// The slot of every mnemonic of the built-in table in a hash without
// collisions (the multiplier is searched for when compiling), so a lookup is
// one probe. The probe search finds each of them at its own slot.
class SlotOfMnemonic {
public:
    constexpr SlotOfMnemonic() {
        // Odd multipliers from a linear congruential sequence until one fits.
        for (multiplier_ = 0x9E3779B97F4A7C15ull; !fill();)
            multiplier_ = (multiplier_ * 6364136223846793005ull + 1442695040888963407ull) | 1;
    }
    // The slot of the mnemonic with this key, or 0.
    constexpr int find(std::uint64_t key) const {
        const std::size_t at = bucket(key);
        return keys_[at] == key ? slots_[at] : 0;
    }

private:
    constexpr std::size_t bucket(std::uint64_t key) const {
        return static_cast<std::size_t>((key * multiplier_) >> (64 - kKeyBits));
    }
    // Places every mnemonic; false at the first collision.
    constexpr bool fill() {
        for (std::size_t at = 0; at < kKeySlots; ++at) keys_[at] = 0, slots_[at] = 0;
        int slot = 0;
        for (const OpcodeRow& row : kOpcodeRows) {
            ++slot;
            if (row.instructionClass == 0) break;  // the terminator
            const std::uint64_t key = packedKey(row.mnemonic);
            const std::size_t at = bucket(key);
            if (keys_[at] != 0) return false;
            keys_[at] = key;
            slots_[at] = slot;
        }
        return true;
    }

    std::uint64_t multiplier_ = 0;
    std::uint64_t keys_[kKeySlots] = {};
    int slots_[kKeySlots] = {};
};
constexpr SlotOfMnemonic kSlotOfMnemonic;

}  // namespace

int slotOfMnemonic(std::string_view mnemonic) {
    const std::uint64_t key = packedKey(mnemonic);
    return key != 0 ? kSlotOfMnemonic.find(key) : 0;
}

OpcodeLookup lookupOpcode(const OpcodeTable& table, std::string_view mnemonic) {
    if (const std::uint64_t key = packedKey(mnemonic); key != 0) {
        if (const int slot = kSlotOfMnemonic.find(key); slot != 0) return {true, slot};
    }
    return searchOpcodeByProbes(table, mnemonic);
}

OpcodeLookup searchOpcodeByProbes(const OpcodeTable& table, std::string_view wanted) {
    const int count = table.opcodeCount;
    auto mnemonicAt = [&table](int slot) -> const std::string& { return table.opcodeMnemonics[static_cast<std::size_t>(slot)]; };

    int step = count;
    int probe = halve(count);
    while (step >= 2) {
        step = halve(step);
        if (mnemonicAt(probe) < wanted) {
            probe += step;
        } else {
            probe -= step;
        }
        if (probe < 1) probe = 1;
        if (probe > count) probe = count;
    }
    OpcodeLookup lookup;
    int slot = probe;
    for (; slot <= count; ++slot) {
        int order = mnemonicAt(slot).compare(wanted);
        if (order > 0) break;
        if (order == 0) {
            lookup.opcodeFound = true;
            break;
        }
    }
    lookup.opcodeIndex = slot;
    return lookup;
}

}  // namespace pellux
