#pragma once
// The words of the extended language: how a name is spelled, the words that
// are reserved (never labels or symbols) and the predefined register names.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellux::extended {

// A name starts with a letter, ? @ or _ and goes on with those, digits and $.
namespace detail {
inline constexpr std::uint8_t kNameStart = 1;
inline constexpr std::uint8_t kNameCharacter = 2;
constexpr std::array<std::uint8_t, 256> nameClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (unsigned c = 0; c < 256; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '?' || c == '@' || c == '_';
        const bool inside = start || (c >= '0' && c <= '9') || c == '$';
        classes[c] = static_cast<std::uint8_t>((start ? kNameStart : 0) | (inside ? kNameCharacter : 0));
    }
    return classes;
}
inline constexpr std::array<std::uint8_t, 256> kNameClasses = nameClasses();
}  // namespace detail
inline bool isNameStart(char c) {
    return (detail::kNameClasses[static_cast<unsigned char>(c)] & detail::kNameStart) != 0;
}
inline bool isNameCharacter(char c) {
    return (detail::kNameClasses[static_cast<unsigned char>(c)] & detail::kNameCharacter) != 0;
}
// The end of the run of name characters from `from` (which must start one).
inline std::size_t nameEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && isNameCharacter(text[from])) ++from;
    return from;
}
bool isName(std::string_view text);
// The form names are compared in: upper case, every $ left out. Every
// character is significant.
std::string canonicalName(std::string_view name);

// The canonical form of a name of at most 7 canonical characters packed
// with its length, the form the word tables are searched by; 0 for a
// longer one (no word is).
[[gnu::always_inline]] constexpr std::uint64_t wordKey(std::string_view name) {
    std::uint64_t key = 0;
    unsigned length = 0;
    for (char c : name) {
        if (c == '$') continue;
        if (length == 7) return 0;
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        key |= std::uint64_t{static_cast<unsigned char>(upper)} << (8 * length++);
    }
    return key | std::uint64_t{length} << 56;
}

// All that the word tables say of a name, in any spelling.
struct WordFacts {
    bool mnemonic = false;
    bool reserved = false;                  // an instruction, a directive or an operator word
    bool operatorWord = false;              // MOD, SHL, ... NUL
    std::int8_t registerCode = -1;          // registerValue, or -1
    std::uint8_t opcodeRow = kNoOpcodeRow;  // of an instruction, in kOpcodes
    static constexpr std::uint8_t kNoOpcodeRow = 0xFF;
};
WordFacts wordFacts(std::uint64_t key);
inline WordFacts wordFacts(std::string_view name) { return wordFacts(wordKey(name)); }

// The canonical form of a name into out, whose room is kept from one use
// to the next.
void canonicalNameInto(std::string_view name, std::string& out);

// The canonical form of a name held for a look-up or a compare: no
// allocation for a name of up to 64 characters.
class FoldedName {
public:
    explicit FoldedName(std::string_view name);
    std::string_view view() const { return view_; }

    // The same from the name's wordKey when it has one (not 0): the key holds the folded characters.
    FoldedName(std::string_view name, std::uint64_t key);

    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;

private:
    void fold(std::string_view name);
    char room_[64];
    std::string longer_;
    std::string_view view_;
};

// Arguments are canonical names.
bool isInstructionMnemonic(std::string_view name);
// The instructions, the directives and the operator words.
bool isReservedWord(std::string_view name);
// B 0, C 1, D 2, E 3, H 4, L 5, M 6, A 7, SP 6, PSW 6; nothing for any other name.
std::optional<std::uint16_t> registerValue(std::string_view name);

}  // namespace pellux::extended
