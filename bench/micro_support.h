#pragma once
// Set-up shared by the microbenchmarks: an AssemblyState on an in-memory
// platform whose tables are loaded as start-up loads them.
#include <cstddef>
#include <string>

#include "driver/assembly_state.h"
#include "console/batch_console.h"
#include "files/memory_files.h"
#include "lines_to.h"

namespace pellux::bench {

// Counts and drops what is written, so output benchmarks keep their memory.
class DiscardSink : public ByteSink {
public:
    std::size_t written = 0;
    void write(const char*, std::size_t n) override { written += n; }
    void close() override {}
};

struct Bench {
    Bench();

    // The source of the run, read from memory under the name prog.asm.
    void openSource(const std::string& text);
    // Listing and HEX file into discarding sinks.
    void openOutputs();
    // Pass-1 definitions of LABEL1 .. LABELn at rising addresses.
    void defineLabels(int count);

    MemoryFileSystem files;
    DiscardSink consoleSink;
    BatchConsole console{consoleSink, nullptr};
    testing::LinesTo errorLines{[](const std::string&) {}};
    Platform platform;
    AssemblyState state{platform};
};

// An error-free program of the given number of lines in the usual mix
// (instructions, comments, DB/DW, EQU, up to 250 labels, END).
std::string sampleProgram(int lines);

}  // namespace pellux::bench
