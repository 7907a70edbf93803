#pragma once
// Runs the real passes over a small source, in memory, and records what each
// line of pass 2 left behind (its bytes, messages, address, listing mode),
// so a statement test reads them directly. The run is a whole run of the
// program (start-up, $CREF, the error limit, the END check, the summary);
// the state it leaves stays readable. CollectingFaults serves the tests of
// single operations.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lines_to.h"
#include "core/fault_reporter.h"
#include "driver/assembly_state.h"
#include "driver/pass_driver.h"
#include "driver/startup.h"
#include "encoding/opcode_table.h"
#include "run_in_memory.h"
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

// A reporter that shows faults by keeping their messages.
class CollectingFaults final : public FaultReporter {
public:
    bool showsFaults() const override { return true; }
    void reportErrorIn(std::string_view, std::string_view message) override { messages.emplace_back(message); }
    // The messages so far, which are then forgotten.
    Messages take() { return std::exchange(messages, {}); }
    Messages messages;
};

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
    Engine() { fresh(); }

    // A whole run over the source (lines ended by "\n") as t.asm; the
    // results of the lines of pass 2.
    std::vector<LineResult> assemble(const std::string& source) {
        fresh();
        files_.files.clear();
        files_.files["t.asm"] = source;
        std::vector<LineResult> results;
        float addressBefore = 0.0f;
        runAssembler({"t"}, *state_, [&](const AssemblyState& state) {
            if (state.run.pass != 2) return;
            LineResult result;
            result.addressBefore = addressBefore;
            result.bytes = state.line.objectBytes;
            result.messages = messagesOfConsole();
            result.locationCounter = addressBefore = state.run.locationCounter;
            result.objectCount = state.line.objectCount;
            result.mode = state.line.listingMode;
            result.value1 = state.line.value1;
            results.push_back(result);
        });
        messagesOfConsole();
        return results;
    }

    // One statement (written after a blank, so with no label) in a source of
    // its own.
    LineResult line(const std::string& statement) { return assemble(" " + statement + "\n END\n").front(); }

    struct Evaluation {
        OperandKind kind;
        float value;
        std::string operandText;
        Messages messages;
    };

    // evaluateOperand on text with the symbol table of the last run, "$" at
    // 0, after the evaluations before (an evaluation that sets no value
    // leaves the value of the one before).
    Evaluation evaluate(const std::string& text) {
        texts_.push_back(std::make_unique<std::string>(text));
        operand_.operandText = *texts_.back();
        CollectingFaults faults;
        evaluateOperand(operand_, {state_->symbols, 0.0f, faults, nullptr});
        return {operand_.operandKind, operand_.operandValue, std::string(operand_.operandText), faults.take()};
    }

    const std::string& listingText() { return files_.files["t.lst"]; }
    const std::string& consoleText() { return console_.text; }
    AssemblyState& state() { return *state_; }

private:
    // A state as a run starts it, the symbol table loaded.
    void fresh() {
        state_ = std::make_unique<AssemblyState>(platform_);
        loadRegisterSymbols(state_->symbols, state_->settings.maxSymbols);
        console_.text.clear();
        consoleRead_ = 0;
    }

    // The messages written to the console since the last call, without the
    // " in N " tail.
    Messages messagesOfConsole() {
        platform_.console.flush();
        Messages result;
        const std::string& text = console_.text;
        for (std::size_t end; (end = text.find('\n', consoleRead_)) != std::string::npos; consoleRead_ = end + 1) {
            std::string row = text.substr(consoleRead_, end - consoleRead_);
            if (row.rfind("****", 0) != 0) continue;
            result.push_back(row.substr(4, row.rfind(" in ") - 4));
        }
        return result;
    }

    MemoryFileSystem files_;
    StringSink console_;
    BatchConsole batchConsole_{console_, nullptr};
    LinesTo errorLines_{[](const std::string&) {}};
    Platform platform_{batchConsole_, files_, errorLines_, fixedListingTime};
    std::unique_ptr<AssemblyState> state_;
    std::size_t consoleRead_ = 0;
    Operand operand_;
    std::vector<std::unique_ptr<std::string>> texts_;
};

}  // namespace pellux::testing
