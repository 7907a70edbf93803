/*
 * Folds names to their canonical form and tells what the language knows of a word. A hash table
 * built at compile time merges the word lists into one record per word, keyed by the word's packed
 * spelling. The mnemonic, reserved-word and register queries each read one field of the record
 * that a single probe finds, and static assertions check the lists and the table during
 * compilation.
 */
#include "extended/words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "encoding/opcode_table.h"

namespace pellux::extended {

namespace {

// Each list in ascending order, for the binary search.
constexpr std::array<std::string_view, 80> kMnemonics = {
    "ACI",  "ADC", "ADD",  "ADI", "ANA", "ANI", "CALL", "CC",  "CM",   "CMA",  "CMC", "CMP",  "CNC",  "CNZ",
    "CP",   "CPE", "CPI",  "CPO", "CZ",  "DAA", "DAD",  "DCR", "DCX",  "DI",   "EI",  "HLT",  "IN",   "INR",
    "INX",  "JC",  "JM",   "JMP", "JNC", "JNZ", "JP",   "JPE", "JPO",  "JZ",   "LDA", "LDAX", "LHLD", "LXI",
    "MOV",  "MVI", "NOP",  "ORA", "ORI", "OUT", "PCHL", "POP", "PUSH", "RAL",  "RAR", "RC",   "RET",  "RIM",
    "RLC",  "RM",  "RNC",  "RNZ", "RP",  "RPE", "RPO",  "RRC", "RST",  "RZ",   "SBB", "SBI",  "SHLD", "SIM",
    "SPHL", "STA", "STAX", "STC", "SUB", "SUI", "XCHG", "XRA", "XRI",  "XTHL",
};
constexpr std::array<std::string_view, 37> kOtherReserved = {
    "AND", "DB",   "DS",  "DW",      "EJECT", "ELSE", "END", "ENDIF", "ENDM", "EQ",    "EQU",    "EXITM", "GE",
    "GT",  "HIGH", "IF",  "INCLUDE", "IRP",   "IRPC", "LE",  "LOCAL", "LOW",  "LT",    "MACLIB", "MACRO", "MOD",
    "NE",  "NOT",  "NUL", "OR",      "ORG",   "REPT", "SET", "SHL",   "SHR",  "TITLE", "XOR",
};

struct Register {
    std::string_view name;
    std::uint16_t value;
};
// M, PSW and SP share code 6, so a code does not lead back to one name. These names are not marked
// reserved, which is why a definition has to test for registers separately.
constexpr std::array<Register, 10> kRegisters = {{
    {"A", 7},
    {"B", 0},
    {"C", 1},
    {"D", 2},
    {"E", 3},
    {"H", 4},
    {"L", 5},
    {"M", 6},
    {"PSW", 6},
    {"SP", 6},
}};

constexpr std::array<std::string_view, 16> kOperatorWords = {
    "MOD", "SHL", "SHR", "EQ", "NE", "LT", "LE", "GT", "GE", "NOT", "AND", "OR", "XOR", "HIGH", "LOW", "NUL",
};

// Every word by its key in one open-addressing table (linear probing); a
// key of 0 marks an empty slot.
struct WordSlot {
    std::uint64_t key = 0;
    WordFacts facts;
};
constexpr std::size_t kWordSlots = 256;

constexpr std::size_t slotOf(std::uint64_t key) {
    // The product wraps at 64 bits and its top 8 bits give 0 to 255, matching 256 slots; a larger
    // table would need a smaller shift.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 56) % kWordSlots;
}

// Finds the word's slot or claims an empty one, so a word in two lists, such as MOD, gathers its
// facts in one slot. Probing ends because the 80 mnemonics, 37 other reserved words and 10
// registers fill at most 127 of 256 slots.
constexpr WordSlot& slotFor(std::array<WordSlot, kWordSlots>& slots, std::uint64_t key) {
    std::size_t at = slotOf(key);
    while (slots[at].key != 0 && slots[at].key != key) at = (at + 1) % kWordSlots;
    slots[at].key = key;
    return slots[at];
}

constexpr std::array<WordSlot, kWordSlots> buildWordTable() {
    std::array<WordSlot, kWordSlots> slots{};
    for (std::string_view word : kMnemonics) {
        WordFacts& facts = slotFor(slots, wordKey(word)).facts;
        facts.mnemonic = true;
        facts.reserved = true;
        // Rows of length 0 are passed over, and where several rows carry the mnemonic the last one
        // stays.
        for (std::size_t row = 0; row < kOpcodes.size(); ++row)
            if (kOpcodes[row].mnemonic == word && kOpcodes[row].length != 0)
                facts.opcodeRow = static_cast<std::uint8_t>(row);
    }
    for (std::string_view word : kOtherReserved) slotFor(slots, wordKey(word)).facts.reserved = true;
    for (std::string_view word : kOperatorWords) slotFor(slots, wordKey(word)).facts.operatorWord = true;
    for (const Register& r : kRegisters)
        slotFor(slots, wordKey(r.name)).facts.registerCode = static_cast<std::int8_t>(r.value);
    return slots;
}

constexpr std::array<WordSlot, kWordSlots> kWordTable = buildWordTable();

static_assert(std::is_sorted(kMnemonics.begin(), kMnemonics.end()));
// Keeps each row number within a byte and distinct from the 0xFF that means no row.
static_assert(kOpcodes.size() < WordFacts::kNoOpcodeRow);
constexpr bool everyMnemonicHasItsRow() {
    for (std::string_view word : kMnemonics) {
        const std::uint64_t key = wordKey(word);
        // This probe has no stop at an empty slot: it relies on the table having been built from
        // the same list.
        std::size_t at = slotOf(key);
        while (kWordTable[at].key != key) at = (at + 1) % kWordSlots;
        if (kWordTable[at].facts.opcodeRow == WordFacts::kNoOpcodeRow) return false;
    }
    return true;
}
static_assert(everyMnemonicHasItsRow());
static_assert(std::is_sorted(kOtherReserved.begin(), kOtherReserved.end()));

}  // namespace

// The empty test must come before text[0] is read. A$ is a name, $A is not.
bool isName(std::string_view text) { return !text.empty() && isNameStart(text[0]) && nameEnd(text, 0) == text.size(); }

std::string canonicalName(std::string_view name) {
    std::string canonical;
    canonical.reserve(name.size());
    for (char c : name) {
        if (c == '$') continue;
        canonical += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return canonical;
}

void canonicalNameInto(std::string_view name, std::string& out) {
    // Folding only drops characters, so the full length is room enough and is cut back at the end.
    out.resize(name.size());
    std::size_t length = 0;
    for (char c : name) {
        if (c == '$') continue;
        out[length++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out.resize(length);
}

FoldedName::FoldedName(std::string_view name) { fold(name); }

void FoldedName::fold(std::string_view name) {
    // The raw length is compared, $ included, so a name with many $ may take the string although
    // its folded form would fit.
    if (name.size() > sizeof room_) {
        canonicalNameInto(name, longer_);
        view_ = longer_;
        return;
    }
    std::size_t length = 0;
    for (char c : name) {
        if (c == '$') continue;
        room_[length++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    view_ = std::string_view(room_, length);
}

FoldedName::FoldedName(std::string_view name, std::uint64_t key) {
    // A key of 0 also comes from a name with no characters besides $, not just from a long one.
    if (key == 0) {
        fold(name);
        return;
    }
    // For mov the key is 0x0300000000564F4D: length 3 on top, then V, O and M down to the lowest
    // byte.
    const auto length = static_cast<std::size_t>(key >> 56);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(room_, &key, sizeof key);  // the characters in order, then the length byte
    } else {
        for (std::size_t i = 0; i < length; ++i) room_[i] = static_cast<char>((key >> (8 * i)) & 0xFF);
    }
    // The copy may have put the length byte in room_[7]; the view ends before it, as a key holds
    // at most 7 characters.
    view_ = std::string_view(room_, length);
}

WordFacts wordFacts(std::uint64_t key) {
    if (key == 0) return {};
    for (std::size_t at = slotOf(key);; at = (at + 1) % kWordSlots) {
        const WordSlot& slot = kWordTable[at];
        if (slot.key == key) return slot.facts;
        // Words are never removed, so an empty slot proves that the key is absent.
        if (slot.key == 0) return {};
    }
}

bool isInstructionMnemonic(std::string_view name) { return wordFacts(name).mnemonic; }

bool isReservedWord(std::string_view name) { return wordFacts(name).reserved; }

std::optional<std::uint16_t> registerValue(std::string_view name) {
    const std::int8_t code = wordFacts(name).registerCode;
    // B has code 0, so only a negative code can mean that the name is no register.
    if (code < 0) return std::nullopt;
    return static_cast<std::uint16_t>(code);
}

}  // namespace pellux::extended
