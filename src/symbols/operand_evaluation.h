#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Evaluates operandText (one term, or two terms joined by one of + - * / @)
// into operandValue and operandKind.
void evaluateOperand(AssemblyState& state);
// Reads operandText as a decimal, hexadecimal (H) or binary (B) number.
void parseNumber(AssemblyState& state);

}  // namespace pellux
