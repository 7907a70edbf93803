#include "extended/words.h"

#include <algorithm>
#include <array>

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

static_assert(std::is_sorted(kMnemonics.begin(), kMnemonics.end()));
static_assert(std::is_sorted(kOtherReserved.begin(), kOtherReserved.end()));

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool isNameStart(char c) { return isLetter(c) || c == '?' || c == '@' || c == '_'; }

bool isNameCharacter(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

std::size_t nameEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && isNameCharacter(text[from])) ++from;
    return from;
}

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

bool isInstructionMnemonic(std::string_view name) {
    return std::binary_search(kMnemonics.begin(), kMnemonics.end(), name);
}

bool isReservedWord(std::string_view name) {
    return isInstructionMnemonic(name) || std::binary_search(kOtherReserved.begin(), kOtherReserved.end(), name);
}

std::optional<std::uint16_t> registerValue(std::string_view name) {
    for (const Register& r : kRegisters)
        if (r.name == name) return r.value;
    return std::nullopt;
}

}  // namespace pellux::extended
