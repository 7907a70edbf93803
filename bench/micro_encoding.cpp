// The mnemonic lookup: once per statement in each pass.
#include <benchmark/benchmark.h>

#include "encoding/opcode_table.h"
#include "micro_support.h"

namespace pellux::bench {
namespace {

void lookUpMnemonic(benchmark::State& st, const char* mnemonic, bool present) {
    Bench b;
    const OpcodeTable& opcodes = b.state.opcodes;
    b.state.line.mnemonicField = mnemonic;
    OpcodeLookup found;
    for (auto _ : st) {
        found = lookupOpcode(opcodes, b.state.line.mnemonicField);
        benchmark::DoNotOptimize(found.opcodeIndex);
    }
    if (found.opcodeFound != present) st.SkipWithError(present ? "mnemonic not found" : "mnemonic found");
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
