#pragma once
#include "driver/assembly_state.h"

namespace pellux {

// The one way to report a fault in the source: marks the line and, in pass
// 2, counts the error and writes it to the listing and the console.
void reportError(AssemblyState& state);
// reportError with the message made only when pass 2 shows it: pass 1
// only marks the line.
template <typename MakeMessage>
void reportError(AssemblyState& state, MakeMessage makeMessage) {
    if (state.run.pass == 2) state.line.errorMessage = makeMessage();
    reportError(state);
}

}  // namespace pellux
