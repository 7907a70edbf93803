#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// Runs the handler of a directive row, in either pass.
void runDirective(AssemblyState& state, DirectiveCode code);

void defineBytes(AssemblyState& state);
void defineWords(AssemblyState& state);
void defineStorage(AssemblyState& state);
void setOrigin(AssemblyState& state);
void endSource(AssemblyState& state);
void setSubtitle(AssemblyState& state);
void ejectPage(AssemblyState& state);
void equateLabel(AssemblyState& state);

}  // namespace pellux
