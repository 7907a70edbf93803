// The mnemonic lookup: once per statement in each pass.
#include <benchmark/benchmark.h>

#include "encoding/opcode_table.h"
#include "micro_support.h"

namespace pellux::bench {
namespace {

void lookUpMnemonic(benchmark::State& st, const char* mnemonic) {
    Bench b;
    b.state.line.mnemonicField = mnemonic;
    for (auto _ : st) {
        lookupOpcode(b.state);
        benchmark::DoNotOptimize(b.state.line.opcodeIndex);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(lookUpMnemonic, MOV, "MOV");
BENCHMARK_CAPTURE(lookUpMnemonic, ACI, "ACI");
BENCHMARK_CAPTURE(lookUpMnemonic, JMP, "JMP");
BENCHMARK_CAPTURE(lookUpMnemonic, XTHL, "XTHL");
BENCHMARK_CAPTURE(lookUpMnemonic, DB, "DB");
BENCHMARK_CAPTURE(lookUpMnemonic, unknown, "ZZZ");

}  // namespace
}  // namespace pellux::bench
