// Reading source lines and cutting them into fields: done twice per line.
#include <benchmark/benchmark.h>

#include "core/fault_reporter.h"
#include "driver/pass_driver.h"
#include "micro_support.h"
#include "source/statement_fields.h"

namespace pellux::bench {
namespace {

void readAndSplitLine(benchmark::State& st) {
    Bench b;
    const std::string text = sampleProgram(10000);
    b.openSource(text);
    b.state.run.pass = 1;
    LineMarker marks(b.state.line);
    std::int64_t lines = 0;
    for (auto _ : st) {
        // There may be more iterations than the text has lines, so the file starts over at its end
        // and each iteration still has a line to read.
        if (b.state.files.sourceFile->atEnd()) b.state.files.sourceFile->rewind();
        readSourceLine(b.state);
        splitStatement(b.state.line, marks);
        benchmark::DoNotOptimize(b.state.line.mnemonicField.data());
        ++lines;
    }
    st.SetItemsProcessed(lines);
    // Bytes come from the mean line length, as the run may stop partway through the text: 20,000
    // lines over a text of 250,000 bytes give 500,000. Multiplying first keeps the fraction of
    // that mean.
    st.SetBytesProcessed(lines * static_cast<std::int64_t>(text.size()) / 10000);
}
BENCHMARK(readAndSplitLine);

// The tokens of one statement, as splitStatement and the DB/DW lists scan them.
void scanTokens(benchmark::State& st, const char* statement) {
    CurrentLine line;
    line.sourceLine = statement;
    line.statementEnd = static_cast<int>(line.sourceLine.size());
    std::int64_t tokens = 0;
    for (auto _ : st) {
        // The scan position lives in the line and outlasts the inner loop, so both ends go back to
        // the start before each round.
        line.scanStart = line.scanEnd = 1;
        while (scanToken(line)) {
            benchmark::DoNotOptimize(line.token.data());
            ++tokens;
        }
    }
    st.SetItemsProcessed(tokens);
}
BENCHMARK_CAPTURE(scanTokens, instruction, "LOOP12: MOV     A,M");
BENCHMARK_CAPTURE(scanTokens, dbList, "        DB      'Hello, world',0DH,0AH,'$',MASK1+42,0F9H");

}  // namespace
}  // namespace pellux::bench
