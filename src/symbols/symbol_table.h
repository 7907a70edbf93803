#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Rows 1 to 10: A B C D E H L M SP PSW with their register codes.
void loadRegisterSymbols(AssemblyState& state);
// Pass 1: stores labelField with the location counter, noting its faults.
void defineLabel(AssemblyState& state);
// Looks operandText up; the first entry of a name wins.
void findSymbol(AssemblyState& state);
// findSymbol for a name that need not be in operandText.
void findSymbolNamed(AssemblyState& state, std::string_view name);
// Pass 2: reports the faults noted for this line and checks the address.
void checkLabelPhase(AssemblyState& state);
void setNewestSymbolValue(AssemblyState& state, float value);

}  // namespace pellux
