// Operand values and symbol lookups: every operand of pass 2 goes through
// evaluateOperand, which looks each term up first.
#include <benchmark/benchmark.h>

#include "engine_fixture.h"
#include "micro_support.h"
#include "symbols/operand_evaluation.h"
#include "symbols/symbol_table.h"

namespace pellux::bench {
namespace {

constexpr int kUserLabels = 290;  // with the 10 registers: the full table of 300

// In pass 2, where a fault would be shown: "$" stands at 200H.
void evaluate(benchmark::State& st, const char* operand) {
    Bench b;
    b.defineLabels(kUserLabels);
    b.state.run.pass = 2;
    b.state.run.locationCounter.set(0x200);
    testing::CollectingFaults faults;
    const EvaluationContext context{b.state.symbols, b.state.run.locationCounter, faults, nullptr};
    Operand& evaluated = b.state.line.operand;
    const std::string text = operand;
    for (auto _ : st) {
        evaluated.operandText = text;
        benchmark::DoNotOptimize(evaluateOperand(evaluated, context));
        benchmark::DoNotOptimize(evaluated.operandValue);
    }
    if (evaluated.operandKind == OperandKind::None) st.SkipWithError("operand not evaluated");
    if (!faults.messages.empty()) st.SkipWithError(faults.messages.front().c_str());
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(evaluate, register, "PSW");
BENCHMARK_CAPTURE(evaluate, label, "LABEL200");
BENCHMARK_CAPTURE(evaluate, labelPlusNumber, "LABEL200+2");
BENCHMARK_CAPTURE(evaluate, hexNumber, "0FFH");
BENCHMARK_CAPTURE(evaluate, decimalNumber, "1234");
BENCHMARK_CAPTURE(evaluate, character, "'A'");
BENCHMARK_CAPTURE(evaluate, dollar, "$");

// In a full table, with no cross-reference records.
void lookUp(benchmark::State& st, const char* name, bool present) {
    Bench b;
    b.defineLabels(kUserLabels);
    if (b.state.symbols.symbolCount != b.state.settings.maxSymbols) st.SkipWithError("table not full");
    const SymbolTable& symbols = b.state.symbols;
    const std::string text = name;
    SymbolLookup found;
    for (auto _ : st) {
        b.state.line.operand.operandText = text;
        found = findSymbol(symbols, b.state.line.operand.operandText);
        benchmark::DoNotOptimize(found.symbolIndex);
    }
    if (found.symbolFound != present) st.SkipWithError(present ? "name not found" : "name found");
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(lookUp, firstLabel, "LABEL1", true);
BENCHMARK_CAPTURE(lookUp, lastLabel, "LABEL290", true);
BENCHMARK_CAPTURE(lookUp, registerName, "A", true);
BENCHMARK_CAPTURE(lookUp, missing, "NOSUCH", false);

}  // namespace
}  // namespace pellux::bench
