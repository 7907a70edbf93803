/*
 * Builds the state and the source text that the microbenchmarks run on. Constructing a Bench loads
 * the register symbols; a benchmark then attaches a source, discarding outputs or labels as it
 * needs. Defining labels leaves the state in pass 1, so a benchmark of pass 2 sets the pass
 * afterwards. The sample text depends on its line count alone.
 */
#include "micro_support.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include "encoding/opcode_table.h"
#include "symbols/symbol_table.h"

namespace pellux::bench {

namespace {

// One cycle of statements; %s stands for a label.
constexpr const char* kTemplates[] = {
    "        MOV     A,B",
    "\tMVI\tC,0FFH\t\t; load the count",
    "        LXI     H,%s",
    "        JNZ     %s",
    "        CALL    %s            ; next character",
    "        DB      'Hello',0DH,0AH,0",
    "        DW      %s,1234H",
    "; a comment line between the statements",
    "",
    "        ADD     M",
    "        CPI     'A'",
    "        STA     %s+2",
    "        INX     D",
    "        PUSH    PSW",
    "        ANI     0FH             ; low nibble",
    "        OUT     PORT",
    "        LDAX    D",
    "        DAD     SP",
    "        XCHG",
    "        RET",
};
constexpr int kTemplateCount = sizeof kTemplates / sizeof kTemplates[0];
// With PORT and the 10 registers this makes 261 symbols, within the table of 300.
constexpr int kMaxLabels = 250;

std::string labelName(int k) { return "LABEL" + std::to_string(k); }

}  // namespace

// The platform takes members declared before it in the struct, so their order matters. Its clock
// gives the same zeroed time on every run.
Bench::Bench() : platform{console, files, errorLines, [] { return std::tm{}; }} {
    loadRegisterSymbols(state.symbols, state.settings.maxSymbols);
}

void Bench::openSource(const std::string& text) {
    files.files["prog.asm"] = text;
    state.files.sourceFile = std::make_unique<SourceFile>(files.openForReading("prog.asm").source, "prog.asm");
}

void Bench::openOutputs() {
    state.files.listingFile = std::make_unique<TextFile>(std::make_unique<DiscardSink>(), "prog.lst");
    state.files.hexFile = std::make_unique<TextFile>(std::make_unique<DiscardSink>(), "prog.hex");
}

void Bench::defineLabels(int count) {
    state.run.pass = 1;
    for (int k = 1; k <= count; ++k) {
        const std::string name = labelName(k);
        state.line.startNewLine();
        state.line.labelField = name;
        // LABEL1 stands at 103H, LABEL200 at 358H.
        state.run.locationCounter.set(static_cast<float>(0x100 + 3 * k));
        ++state.run.physicalLine;
        defineLabel(state.symbols, state.line, {state.run.locationCounter, state.run.physicalLine});
    }
    state.line.startNewLine();
}

std::string sampleProgram(int lines) {
    // 1,000 lines give 25 labels, 10,000 or more give 250. The minimum of 1 keeps the remainder
    // below from dividing by zero.
    const int labels = std::max(1, std::min(kMaxLabels, lines / 40));
    const int body = lines - 3;
    std::string text = "PORT    EQU     12H\r\n        ORG     100H\r\n";
    int defined = 0;
    for (int i = 0; i < body; ++i) {
        std::string line = kTemplates[i % kTemplateCount];
        if (auto at = line.find("%s"); at != std::string::npos) line.replace(at, 2, labelName(1 + (i * 7) % labels));
        // A definition replaces the template line, so the line count holds. With 997 body lines
        // and 25 labels they fall evenly, at i = 0, 39, 79 and so on.
        if (defined < labels && i >= defined * body / labels) {
            ++defined;
            line = labelName(defined) + ":  NOP";
        }
        text += line;
        text += "\r\n";
    }
    text += "        END     100H\r\n";
    return text;
}

}  // namespace pellux::bench
