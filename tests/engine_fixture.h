#pragma once
// Drives the engine (statement fields, symbol table, evaluator, encoder and
// directives) over a small source in the order the pass driver calls them,
// without listing or HEX output, so a test can read each pass-2 line's bytes
// and messages directly. Whole-run behaviour (listing, HEX, cross-reference)
// is tested through MemoryRun instead.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driver/assembly_state.h"
#include "driver/pass_driver.h"
#include "encoding/instruction_encoder.h"
#include "encoding/opcode_table.h"
#include "run_in_memory.h"
#include "source/statement_fields.h"
#include "symbols/operand_evaluation.h"
#include "symbols/symbol_table.h"

namespace pellux {
inline std::ostream& operator<<(std::ostream& out, OperandKind kind) {
    static const char* const kNames[] = {"None", "Register", "Byte", "Word", "String"};
    return out << kNames[static_cast<int>(kind)];
}
inline std::ostream& operator<<(std::ostream& out, ListingMode mode) {
    static const char* const kNames[] = {"SourceOnly", "ValueLine", "AddressAndBytes", "AddressOnly"};
    return out << kNames[static_cast<int>(mode)];
}
}  // namespace pellux

namespace pellux::testing {

using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<std::string>;

// What one line of pass 2 left behind.
struct LineResult {
    Bytes bytes;
    Messages messages;
    float addressBefore = 0.0f;
    float locationCounter = 0.0f;
    std::int32_t objectCount = 0;
    ListingMode mode = ListingMode::SourceOnly;
    float value1 = 0.0f;  // what a ValueLine lists
};

class Engine {
public:
    Engine() : platform_{console_, files_, [](const std::string&) {}, fixedListingTime}, state(platform_) {
        state.files.listingFile = std::make_unique<TextFile>(files_.createForWriting("t.lst"), "t.lst");
        loadRegisterSymbols(state);
        loadOpcodeTable(state);
    }

    // Both passes over the source (lines ended by "\n"); the results of the
    // lines of pass 2. Each pass stops after END or at the end of the text.
    std::vector<LineResult> assemble(const std::string& source) {
        files_.files["t.asm"] = source;
        state.files.sourceFile = std::make_unique<SourceFile>(files_.openForReading("t.asm").source, "t.asm");
        runPass(1);
        state.files.sourceFile->rewind();
        messages();  // pass 1 reports nothing; start pass 2 clean
        return runPass(2);
    }

    // One statement (written after a blank, so with no label) in a source of
    // its own.
    LineResult line(const std::string& statement) { return assemble(" " + statement + "\n").back(); }

    struct Evaluation {
        OperandKind kind;
        float value;
        std::string operandText;
        Messages messages;
    };

    // evaluateOperand on text, in pass 2, after whatever ran before.
    Evaluation evaluate(const std::string& text) {
        state.run.pass = 2;
        state.line.operandText = text;
        evaluateOperand(state);
        return {state.line.operandKind, state.line.operandValue, std::string(state.line.operandText), messages()};
    }

    // Messages reported since the last call, without the " in N " tail.
    Messages messages() {
        console_.flush();
        Messages result;
        std::string& text = consoleText_.text;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string row = text.substr(start, end - start);
            if (row.rfind("****", 0) != 0) continue;
            result.push_back(row.substr(4, row.rfind(" in ") - 4));
        }
        text.clear();
        return result;
    }

    const std::string& listingText() {
        state.files.listingFile->close();
        return files_.files["t.lst"];
    }

private:
    std::vector<LineResult> runPass(int pass) {
        PassControl& run = state.run;
        run.pass = pass;
        run.locationCounter = 0.0f;
        run.lineNumber = 0;
        run.physicalLine = 0;
        run.passDone = false;
        std::vector<LineResult> results;
        while (!run.passDone && !state.files.sourceFile->atEnd()) {
            readSourceLine(state);
            LineResult result;
            result.addressBefore = run.locationCounter;
            splitStatement(state);
            if (!state.line.labelField.empty()) {
                if (pass == 1) defineLabel(state);
                else checkLabelPhase(state);
            }
            if (!state.line.mnemonicField.empty()) encodeStatement(state);
            if (pass == 2) {
                result.bytes = state.line.objectBytes;
                result.messages = messages();
                result.locationCounter = run.locationCounter;
                result.objectCount = state.line.objectCount;
                result.mode = state.line.listingMode;
                result.value1 = state.line.value1;
                results.push_back(result);
            }
        }
        return results;
    }

    MemoryFileSystem files_;
    StringSink consoleText_;
    BatchConsole console_{consoleText_, nullptr};
    Platform platform_;

public:
    AssemblyState state;
};

}  // namespace pellux::testing
