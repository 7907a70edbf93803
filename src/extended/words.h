#pragma once
// The words of the extended language: how a name is spelled, the words that
// are reserved (never labels or symbols) and the predefined register names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellux::extended {

// A name starts with a letter, ? @ or _ and goes on with those, digits and $.
bool isNameStart(char c);
bool isNameCharacter(char c);
// The end of the run of name characters from `from` (which must start one).
std::size_t nameEnd(std::string_view text, std::size_t from);
bool isName(std::string_view text);
// The form names are compared in: upper case, every $ left out. Every
// character is significant.
std::string canonicalName(std::string_view name);

// Arguments are canonical names.
bool isInstructionMnemonic(std::string_view name);
// The instructions, the directives and the operator words.
bool isReservedWord(std::string_view name);
// B 0, C 1, D 2, E 3, H 4, L 5, M 6, A 7, SP 6, PSW 6; nothing for any other name.
std::optional<std::uint16_t> registerValue(std::string_view name);

}  // namespace pellux::extended
