// The short way of pass 1 through a line (an instruction without a label,
// or no statement) moves the counters exactly as the whole way does, and
// leaves any other line to the whole way.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "lines_to.h"
#include "console/batch_console.h"
#include "core/fault_reporter.h"
#include "driver/assembly_state.h"
#include "driver/pass_driver.h"
#include "encoding/instruction_encoder.h"
#include "encoding/opcode_table.h"
#include "encoding/statement_context.h"
#include "files/memory_files.h"
#include "run_in_memory.h"
#include "source/statement_fields.h"
#include "symbols/symbol_table.h"

namespace {

// A run in memory standing in pass 1 with text as its source, read from
// the start, its symbol table loaded as start-up loads it.
struct Pass1Run {
    explicit Pass1Run(const std::string& text) {
        files.files["q.asm"] = text;
        state.files.sourceFile = std::make_unique<pellux::SourceFile>(files.openForReading("q.asm").source, "q.asm");
        pellux::loadRegisterSymbols(state.symbols, state.settings.maxSymbols);
        state.run.pass = 1;
        state.run.locationCounter.set(100.0f);
        EXPECT_FALSE(state.files.sourceFile->atEnd());  // the first read, as before pass 1
    }

    // The whole way of pass 1 through the next line, as the pass driver
    // takes it for a line without a label; a fault only marks the line.
    void wholeLine() {
        pellux::readSourceLine(state);
        pellux::splitLabelAndMnemonic(state.line, marks);
        EXPECT_TRUE(state.line.labelField.empty()) << state.line.sourceLine;
        if (state.line.mnemonicField.empty()) return;
        pellux::StatementContext context{state.line, state.run, state.symbols, state.settings.subtitle, marks, nullptr};
        pellux::encodeStatement(context);
    }

    pellux::MemoryFileSystem files;
    pellux::testing::StringSink consoleText;
    pellux::BatchConsole console{consoleText, nullptr};
    pellux::testing::LinesTo errorLines{[](const std::string&) {}};
    pellux::Platform platform{console, files, errorLines, pellux::testing::fixedListingTime};
    pellux::AssemblyState state{platform};
    pellux::LineMarker marks{state.line};
};

TEST(Pass1QuickLines, MoveTheCountersAsTheWholeWay) {
    std::mt19937 random(5);
    const std::string pieces[] = {" ", " ", "\t", "\t", ",", ";", "'", "mov", "MOV", "Jmp", "nop", "LXI", "RST", "db",
                                  "EQU", "XYZ", "a", "LOOP:", "H,", "1", std::string(30, ' '), std::string(12, '\t'),
                                  "x'y", "ABCDEFGH", "\x80", "CALL", "JNZ",
                                  // mnemonics that reach the 80th column, tabs expanded or not
                                  std::string(9, '\t'), std::string(76, ' '), std::string(77, ' ')};
    const std::string ends[] = {"\r\n", "\n", "\r", std::string("\r\0\n", 3), "", std::string("\0", 1)};
    int quick = 0;
    for (int round = 0; round < 6000; ++round) {
        std::string line;
        const int count = static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
        const std::string& end = ends[random() % std::size(ends)];
        const std::string text = line + end + "        NOP\r\n";

        Pass1Run shortWay(text), wholeWay(text);
        const bool taken = pellux::passQuickLine(shortWay.state);
        quick += taken;
        if (taken) {
            wholeWay.wholeLine();
            EXPECT_EQ(shortWay.state.run.locationCounter, wholeWay.state.run.locationCounter) << line;
        }
        EXPECT_EQ(shortWay.state.run.lineNumber, wholeWay.state.run.lineNumber) << line;
        EXPECT_EQ(shortWay.state.run.physicalLine, wholeWay.state.run.physicalLine) << line;
        // Both go on at the same place of the source.
        const bool ended = wholeWay.state.files.sourceFile->atEnd();
        ASSERT_EQ(shortWay.state.files.sourceFile->atEnd(), ended) << line;
        if (ended) continue;
        pellux::readSourceLine(shortWay.state);
        pellux::readSourceLine(wholeWay.state);
        EXPECT_EQ(shortWay.state.line.sourceLine, wholeWay.state.line.sourceLine) << line;
    }
    EXPECT_GT(quick, 500);  // the short way is taken often enough to be tested
}

}  // namespace
