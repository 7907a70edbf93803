// Operand values and symbol lookups: every operand of pass 2 goes through
// evaluateOperand, which looks each term up first.
#include <benchmark/benchmark.h>

#include "micro_support.h"
#include "symbols/operand_evaluation.h"
#include "symbols/symbol_table.h"

namespace pellux::bench {
namespace {

constexpr int kUserLabels = 290;  // with the 10 registers: the full table of 300

void evaluate(benchmark::State& st, const char* operand) {
    Bench b;
    b.defineLabels(kUserLabels);
    b.state.run.pass = 2;
    b.state.run.locationCounter = 0x200;
    const std::string text = operand;
    for (auto _ : st) {
        b.state.line.operandText = text;
        evaluateOperand(b.state);
        benchmark::DoNotOptimize(b.state.line.operandValue);
    }
    if (b.state.line.operandKind == OperandKind::None) st.SkipWithError("operand not evaluated");
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(evaluate, register, "PSW");
BENCHMARK_CAPTURE(evaluate, label, "LABEL200");
BENCHMARK_CAPTURE(evaluate, labelPlusNumber, "LABEL200+2");
BENCHMARK_CAPTURE(evaluate, hexNumber, "0FFH");
BENCHMARK_CAPTURE(evaluate, decimalNumber, "1234");
BENCHMARK_CAPTURE(evaluate, character, "'A'");
BENCHMARK_CAPTURE(evaluate, dollar, "$");

void lookUp(benchmark::State& st, const char* name) {
    Bench b;
    b.defineLabels(kUserLabels);
    if (b.state.symbols.symbolCount != b.state.settings.maxSymbols) st.SkipWithError("table not full");
    b.state.run.pass = 2;
    const std::string text = name;
    for (auto _ : st) {
        b.state.line.operandText = text;
        findSymbol(b.state);
        benchmark::DoNotOptimize(b.state.line.symbolIndex);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(lookUp, firstLabel, "LABEL1");
BENCHMARK_CAPTURE(lookUp, lastLabel, "LABEL290");
BENCHMARK_CAPTURE(lookUp, registerName, "A");
BENCHMARK_CAPTURE(lookUp, missing, "NOSUCH");

}  // namespace
}  // namespace pellux::bench
