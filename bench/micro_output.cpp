// The listing line and the HEX records of each pass-2 statement.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "driver/pass_driver.h"
#include "micro_support.h"
#include "output/html_listing.h"
#include "output/listing.h"
#include "output/object_file.h"

namespace pellux::bench {
namespace {

// A statement of pass 2 whose bytes are ready, as encodeStatement leaves it.
void prepareStatement(Bench& b, const char* source, const std::vector<std::uint8_t>& bytes) {
    CurrentLine& line = b.state.line;
    line.sourceLine = source;
    line.objectBytes = bytes;
    line.objectCount = static_cast<std::int32_t>(bytes.size());
    line.listingMode = ListingMode::AddressAndBytes;
    b.state.run.locationCounter.advance(static_cast<std::int32_t>(bytes.size()));
    if (b.state.run.locationCounter >= 65536.0f) b.state.run.locationCounter.set(static_cast<float>(bytes.size()));
    ++b.state.run.lineNumber;
}

void listLine(benchmark::State& st, const char* source, std::vector<std::uint8_t> bytes) {
    Bench b;
    b.openOutputs();
    b.state.run.pass = 2;
    Listing listing = listingOf(b.state);
    for (auto _ : st) {
        prepareStatement(b, source, bytes);
        listing.listStatement(
            finishedLine(b.state.line, b.state.run.locationCounter, b.state.run.lineNumber, b.state.run.physicalLine));
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(listLine, threeBytes, "LOOP12: JNZ     LOOP7           ; again", {0xC2, 0x07, 0x01});
BENCHMARK_CAPTURE(listLine, oneByte, "        MOV     A,M", {0x7E});
BENCHMARK_CAPTURE(listLine, dbContinued, "        DB      'Hello',0DH,0AH,0", {'H', 'e', 'l', 'l', 'o', 0x0D, 0x0A, 0});

void hexRecords(benchmark::State& st) {
    Bench b;
    b.openOutputs();
    b.state.run.pass = 2;
    const ObjectFile object{*b.state.files.hexFile, b.state.record};
    const std::vector<std::uint8_t> bytes = {0xCD, 0x34, 0x12};
    for (auto _ : st) {
        prepareStatement(b, "        CALL    1234H", bytes);
        emitObjectBytes(object, finishedLine(b.state.line, b.state.run.locationCounter, b.state.run.lineNumber,
                                             b.state.run.physicalLine));
    }
    finishHexRecord(object);
    st.SetItemsProcessed(st.iterations());
    st.SetBytesProcessed(st.iterations() * 3);
}
BENCHMARK(hexRecords);

// A use of a label on each line of pass 2, as the HTML page records it for
// its symbol table: the time, and the bytes kept a use (uses of one label
// in turn with uses of the others; memory grows with these).
void htmlLabelUses(benchmark::State& st, int labels) {
    Bench b;
    HtmlListing page(b.state.symbols, b.state.line, b.state.run, 59);
    b.state.run.pass = 1;
    std::vector<std::string> names;
    for (int k = 1; k <= labels; ++k) {
        names.push_back("USED" + std::to_string(k));
        b.state.line.startNewLine();
        b.state.line.labelField = names.back();
        ++b.state.run.lineNumber;
        ++b.state.run.physicalLine;
        defineLabel(b.state.symbols, b.state.line, {static_cast<float>(k), b.state.run.physicalLine}, &page);
    }
    b.state.run.pass = 2;
    std::size_t next = 0;
    for (auto _ : st) {
        ++b.state.run.lineNumber;
        page.labelUsed(names[next]);
        next = next + 1 == names.size() ? 0 : next + 1;
    }
    std::size_t kept = 0;
    for (const auto& row : page.labelRows()) kept += row.uses.byteCount();
    st.counters["bytesPerUse"] = static_cast<double>(kept) / static_cast<double>(st.iterations());
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(htmlLabelUses, oneLabel, 1);
BENCHMARK_CAPTURE(htmlLabelUses, turnsOf200, 200);

}  // namespace
}  // namespace pellux::bench
