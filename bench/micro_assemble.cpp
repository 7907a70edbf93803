// A whole run in memory: both passes, listing and HEX, no file system.
#include <benchmark/benchmark.h>

#include "micro_support.h"
#include "run_in_memory.h"

namespace pellux::bench {
namespace {

void assembleInMemory(benchmark::State& st) {
    const int lines = static_cast<int>(st.range(0));
    testing::MemoryRun run;
    run.files.files["prog.asm"] = sampleProgram(lines);
    for (auto _ : st) {
        // The console text of the run before goes; its room stays.
        run.consoleText.text.clear();
        if (run.run({"prog"}).exitStatus != 0) st.SkipWithError("the sample program has errors");
    }
    st.SetItemsProcessed(st.iterations() * lines);
    st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(run.files.files["prog.asm"].size()));
}
BENCHMARK(assembleInMemory)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellux::bench
