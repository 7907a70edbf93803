// The mnemonic lookup: once per statement in each pass.
#include <benchmark/benchmark.h>

#include "encoding/opcode_table.h"
#include "micro_support.h"

namespace pellux::bench {
namespace {

// `present` says whether the name should be in the table, so a run that times a hit where a miss
// was meant, or the reverse, ends in an error instead of a misleading figure.
void lookUpMnemonic(benchmark::State& st, const char* mnemonic, bool present) {
    Bench b;
    b.state.line.mnemonicField = mnemonic;
    const Opcode* found = nullptr;
    for (auto _ : st) {
        found = findOpcode(b.state.line.mnemonicField);
        benchmark::DoNotOptimize(found);
    }
    // The name never changes, so checking the last result once, outside the timed loop, is enough.
    if ((found != nullptr) != present) st.SkipWithError(present ? "mnemonic not found" : "mnemonic found");
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(lookUpMnemonic, MOV, "MOV", true);
BENCHMARK_CAPTURE(lookUpMnemonic, ACI, "ACI", true);
BENCHMARK_CAPTURE(lookUpMnemonic, JMP, "JMP", true);
BENCHMARK_CAPTURE(lookUpMnemonic, XTHL, "XTHL", true);
BENCHMARK_CAPTURE(lookUpMnemonic, DB, "DB", true);
BENCHMARK_CAPTURE(lookUpMnemonic, unknown, "ZZZ", false);

}  // namespace
}  // namespace pellux::bench
