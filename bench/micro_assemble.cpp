// A whole run in memory: both passes, listing and HEX, no file system.
#include <benchmark/benchmark.h>

#include "driver/startup.h"
#include "micro_support.h"

namespace pellux::bench {
namespace {

void assembleInMemory(benchmark::State& st) {
    const int lines = static_cast<int>(st.range(0));
    Bench b;
    b.files.files["prog.asm"] = sampleProgram(lines);
    for (auto _ : st) {
        const RunOutcome outcome = runAssembler({"prog"}, b.platform);
        if (outcome.exitStatus != 0) st.SkipWithError("the sample program has errors");
    }
    st.SetItemsProcessed(st.iterations() * lines);
    st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(b.files.files["prog.asm"].size()));
}
BENCHMARK(assembleInMemory)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellux::bench
