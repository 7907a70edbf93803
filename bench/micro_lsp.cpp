// The language server on a large document: one assembly with its
// diagnostics, and a change as the client sends it up to the published
// diagnostics (10,000 lines should take well under 30 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "lsp/analysis.h"
#include "lsp/features.h"
#include "lsp/framing.h"
#include "lsp/server.h"
#include "micro_support.h"

namespace pellux::bench {
namespace {

// The sample program with five unknown operands spread over it (more
// than ten errors would stop the run early).
std::string faultyProgram(int lines) {
    std::string text;
    int line = 0;
    for (char c : sampleProgram(lines)) {
        text.push_back(c);
        if (c == '\n' && ++line % (lines / 5) == 0) text += "        JMP     NOWHERE\n";
    }
    return text;
}

void analyseDocument(benchmark::State& st) {
    const lsp::DocumentText text(faultyProgram(static_cast<int>(st.range(0))));
    const std::string uri = "file:///prog.asm";
    for (auto _ : st) {
        const lsp::Analysis analysis = lsp::analyse(text.bytes());
        const lsp::DocumentView view{uri, text, analysis, lsp::PositionEncoding::Utf16};
        benchmark::DoNotOptimize(lsp::diagnosticsOf(view));
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(analyseDocument)->Arg(10000)->Unit(benchmark::kMillisecond);

// didChange with the whole text, then the publication of its diagnostics.
void changeToPublished(benchmark::State& st) {
    std::size_t sent = 0;
    lsp::LanguageServer server([&sent](std::string_view body) { sent += body.size(); });
    const auto frame = [](const lsp::Json& message) {
        return lsp::Frame{lsp::Frame::Kind::Message, message.dump(), {}};
    };
    server.handleFrame(
        frame({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", lsp::Json::object()}}));
    const std::string text = faultyProgram(static_cast<int>(st.range(0)));
    server.handleFrame(
        frame({{"jsonrpc", "2.0"},
               {"method", "textDocument/didOpen"},
               {"params", {{"textDocument", {{"uri", "file:///p.asm"}, {"version", 1}, {"text", text}}}}}}));
    const lsp::Frame change = frame({{"jsonrpc", "2.0"},
                                     {"method", "textDocument/didChange"},
                                     {"params",
                                      {{"textDocument", {{"uri", "file:///p.asm"}, {"version", 2}}},
                                       {"contentChanges", lsp::Json::array({{{"text", text}}})}}}});
    for (auto _ : st) {
        server.handleFrame(change);
        server.publishPending();
    }
    benchmark::DoNotOptimize(sent);
    st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(changeToPublished)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pellux::bench
