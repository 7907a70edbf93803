// A whole run in memory: both passes, listing and HEX, no file system.
#include <benchmark/benchmark.h>

#include "console/line_sink.h"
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

// The same source in the extended language (-x): its settling pass, then
// the writing one. Past some 32,000 lines its code would run past 0FFFFH,
// which -x reports.
void assembleExtendedInMemory(benchmark::State& st) {
    const int lines = static_cast<int>(st.range(0));
    testing::MemoryRun run;
    run.options.extended = true;
    run.files.files["prog.asm"] = sampleProgram(lines);
    for (auto _ : st) {
        run.consoleText.text.clear();
        if (run.run({"prog"}).exitStatus != 0) st.SkipWithError("the sample program has errors under -x");
    }
    st.SetItemsProcessed(st.iterations() * lines);
    st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(run.files.files["prog.asm"].size()));
}
BENCHMARK(assembleExtendedInMemory)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

// -W on a source that earns three warnings a line: a second operator on
// every line, and from the 32769th on bytes past 0FFFFH that go over the
// first lines' bytes. Standard error is counted and dropped.
// Standard error that only counts its bytes, as a held buffer would take
// them, with no copy of its own.
class ByteCountingLines final : public LineSink {
public:
    explicit ByteCountingLines(std::size_t& bytes) : bytes_(bytes) {}
    void append(std::string_view piece) override { bytes_ += piece.size(); }
    void endLine() override { ++bytes_; }

private:
    std::size_t& bytes_;
};

void assembleWithWarnings(benchmark::State& st) {
    const int lines = static_cast<int>(st.range(0));
    std::string source;
    for (int i = 0; i < lines; ++i) source += " MVI A,1+2+3\r\n";
    source += " END\r\n";
    testing::MemoryRun run;
    run.files.files["prog.asm"] = source;
    std::size_t warningBytes = 0;
    for (auto _ : st) {
        run.consoleText.text.clear();
        BatchConsole console(run.consoleText, nullptr);
        ByteCountingLines errorLines{warningBytes};
        Platform platform{console, run.files, errorLines, testing::fixedListingTime};
        RunOptions options;
        options.warnings = true;
        AssemblyState state(platform, options);
        runAssembler({"prog"}, state, {});
        console.flush();
    }
    if (warningBytes == 0) st.SkipWithError("the source gave no warning");
    st.SetItemsProcessed(st.iterations() * lines);
    st.counters["warning bytes/line"] =
        benchmark::Counter(static_cast<double>(warningBytes) / static_cast<double>(st.iterations() * lines));
}
BENCHMARK(assembleWithWarnings)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellux::bench
