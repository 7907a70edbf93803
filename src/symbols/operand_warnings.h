#pragma once
// The warnings an operand earns by itself, whatever takes its value: a
// second operator, a register or text term joined by an operator, and a
// hexadecimal number read as negative in a product or quotient.
#include "core/current_line.h"
#include "core/warnings.h"
#include "symbols/operand_evaluation.h"

namespace pellux {

// Pass 2, right after evaluateOperand filled facts; text is the whole
// operand as written.
[[gnu::noinline]] void warnAboutOperand(WarningReporter& warnings, std::string_view text, const Operand& operand,
                                        const OperandFacts& facts);

// The register term of an operand of kind Register (the whole text, or the
// term of it that is the register).
std::string_view registerTermOf(std::string_view text, const OperandFacts& facts);

}  // namespace pellux
