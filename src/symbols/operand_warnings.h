#pragma once
// The warnings an operand earns by itself, whatever takes its value: a
// second operator, a register or text term joined by an operator, and a
// hexadecimal number read as negative in a product or quotient.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/current_line.h"
#include "core/warnings.h"
#include "symbols/operand_evaluation.h"

namespace pellux {

// The last message about a second operator, with what it was formed from:
// an operand written as on the line before takes it whole, not formed again
// (a source may repeat one such operand on every line).
struct KeptOperandMessage {
    std::string text;
    std::string right;
    float rightValue = 0.0f;
    float value = 0.0f;
    // The message in room of a fixed size, copied whole (a fixed move, no
    // call); a longer one is not kept. 0: none kept.
    static constexpr std::size_t kRoom = 128;
    std::array<char, kRoom> message{};
    std::size_t length = 0;
};

// Pass 2, right after evaluateOperand filled facts; text is the whole
// operand as written.
// Inlined as far as the operator: most operands have none.
[[gnu::noinline]] void warnAboutOperatorOperand(WarningReporter& warnings, std::string_view text,
                                                const Operand& operand, const OperandFacts& facts,
                                                KeptOperandMessage& kept);
inline void warnAboutOperand(WarningReporter& warnings, std::string_view text, const Operand& operand,
                             const OperandFacts& facts, KeptOperandMessage& kept) {
    if (facts.op != 0) warnAboutOperatorOperand(warnings, text, operand, facts, kept);
}

// The register term of an operand of kind Register (the whole text, or the
// term of it that is the register).
std::string_view registerTermOf(std::string_view text, const OperandFacts& facts);

}  // namespace pellux
