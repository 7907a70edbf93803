#include "encoding/directives.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include "core/numeric.h"
#include "encoding/instruction_encoder.h"
#include "output/diagnostics.h"
#include "output/listing.h"
#include "source/statement_fields.h"
#include "symbols/operand_evaluation.h"
#include "symbols/symbol_table.h"

namespace pellux {

namespace {

void report(AssemblyState& state, std::string message) {
    state.line.errorMessage = std::move(message);
    reportError(state);
}

void evaluateFirstOperand(AssemblyState& state) {
    state.line.operandText = state.line.operand1Field;
    evaluateOperand(state);
}

bool isNumericKind(OperandKind kind) { return kind == OperandKind::Byte || kind == OperandKind::Word; }

// Walks the operand list of DB or DW from just behind the mnemonic; calls
// handle for every token after evaluating it.
template <typename Handle>
void forEachListOperand(AssemblyState& state, Handle handle) {
    CurrentLine& line = state.line;
    line.scanStart = line.scanEnd = line.operandListStart;
    while (line.scanStart < line.statementEnd) {
        scanToken(state);
        if (!line.found) break;
        line.operandText = line.token;
        evaluateOperand(state);
        handle();
    }
}

// Bytes a DB operand makes, its evaluation done.
std::int32_t bytesOfByteOperand(const CurrentLine& line) {
    if (line.operandKind != OperandKind::String) return 1;
    return line.operandText.size() > 2 ? static_cast<std::int32_t>(line.operandText.size() - 2) : 0;
}

// Evaluates operandText; false, with operandValue as it was, when the
// evaluation set no value (a text, a failed term).
bool evaluationSetsValue(AssemblyState& state) {
    CurrentLine& line = state.line;
    // No evaluation gives this NaN: it reads operandValue only after setting
    // it, and names, numbers, $ and characters are never NaN, nor are
    // results of arithmetic, whose NaN become 0.
    const auto unset = std::bit_cast<float>(0x7FC0BEEFu);
    const float before = line.operandValue;
    line.operandValue = unset;
    evaluateOperand(state);
    if (std::bit_cast<std::uint32_t>(line.operandValue) != std::bit_cast<std::uint32_t>(unset)) return true;
    line.operandValue = before;
    return false;
}

// Pass 1 needs of a DB or DW list only the bytes it makes and what it
// leaves for later lines: the last evaluation's results, and the value of
// the last one that set a value (a later EQU or ORG whose operand fails
// takes it). An evaluation in pass 1 changes nothing another one reads, so
// the last operand is evaluated, then, when it sets no value, those before
// it from the back until one does; and the DB operands that may be texts
// (an apostrophe in them), for their length. False, with nothing counted,
// for a list without operands or with more than 80 columns can hold.
bool countListInPass1(AssemblyState& state, DirectiveCode code) {
    CurrentLine& line = state.line;
    constexpr int kMostOperands = 48;  // 80 columns hold at most 40
    // Filled as far as count; left uninitialized beyond (no cost per line).
    const char* operandStart[kMostOperands];
    std::size_t operandSize[kMostOperands];
    const auto operand = [&](int i) { return std::string_view(operandStart[i], operandSize[i]); };
    int count = 0;
    line.scanStart = line.scanEnd = line.operandListStart;
    bool scannedPastLast = false;
    while (line.scanStart < line.statementEnd) {
        scanToken(state);
        if (!line.found) {
            scannedPastLast = true;
            break;
        }
        if (count == kMostOperands) return false;
        operandStart[count] = line.token.data();
        operandSize[count++] = line.token.size();
    }
    if (count == 0) return false;

    std::int32_t bytes = code == DirectiveCode::DW ? 2 * count : 0;
    if (code == DirectiveCode::DB) {
        for (int i = 0; i + 1 < count; ++i) {
            if (operand(i).find('\'') == std::string_view::npos) {
                ++bytes;  // never a text
                continue;
            }
            line.operandText = operand(i);
            evaluationSetsValue(state);
            bytes += bytesOfByteOperand(line);
        }
    }
    line.operandText = operand(count - 1);
    if (!evaluationSetsValue(state)) {
        const OperandKind kind = line.operandKind;
        const std::string_view text = line.operandText;
        const bool found = line.found;
        for (int i = count - 2; i >= 0; --i) {
            line.operandText = operand(i);
            if (evaluationSetsValue(state)) break;
        }
        line.operandKind = kind;
        line.operandText = text;
        line.found = found;
    }
    if (code == DirectiveCode::DW) {
        line.value1 = isNumericKind(line.operandKind) ? line.operandValue : 0.0f;
    } else {
        bytes += bytesOfByteOperand(line);
    }
    if (scannedPastLast) line.found = false;
    line.objectBytes.resize(static_cast<std::size_t>(bytes));
    line.objectCount = bytes;
    state.run.locationCounter += static_cast<float>(bytes);
    return true;
}

}  // namespace

void defineBytes(AssemblyState& state) {
    if (state.run.pass == 1 && countListInPass1(state, DirectiveCode::DB)) return;
    CurrentLine& line = state.line;
    bool seen = false;
    forEachListOperand(state, [&] {
        seen = true;
        switch (line.operandKind) {
        case OperandKind::String:
            // The characters between the quotes, at once.
            if (line.operandText.size() > 2) {
                const auto* text = reinterpret_cast<const std::uint8_t*>(line.operandText.data());
                line.objectBytes.insert(line.objectBytes.end(), text + 1, text + line.operandText.size() - 1);
                line.objectCount = static_cast<std::int32_t>(line.objectBytes.size());
            }
            break;
        case OperandKind::Byte:
            appendObjectByte(state, lowByte(line.operandValue));
            break;
        default:
            reportError(state, [&line] { return "Invalid operand [ " + std::string(line.operandText) + " ] for DB"; });
            appendObjectByte(state, 0);
            break;
        }
    });
    if (!seen) report(state, "Missing operand for DB");
    state.run.locationCounter += static_cast<float>(line.objectCount);
}

void defineWords(AssemblyState& state) {
    if (state.run.pass == 1 && countListInPass1(state, DirectiveCode::DW)) return;
    CurrentLine& line = state.line;
    bool validSeen = false;
    forEachListOperand(state, [&] {
        if (isNumericKind(line.operandKind)) {
            line.value1 = line.operandValue;
            validSeen = true;
        } else {
            reportError(state, [&line] { return "Invalid operand [" + std::string(line.operandText) + "] for DW"; });
            line.value1 = 0.0f;
        }
        emitWordOperand(state);
    });
    if (!validSeen) report(state, "Missing operand for DW");
    state.run.locationCounter += static_cast<float>(line.objectCount);
}

void defineStorage(AssemblyState& state) {
    CurrentLine& line = state.line;
    evaluateFirstOperand(state);
    if (!isNumericKind(line.operandKind)) {
        report(state, "Invalid operand type");
        return;
    }
    // Infinite sizes of opposite signs would give NaN, which counts as 0: a
    // NaN counter would set every later label apart from itself.
    state.run.locationCounter = zeroIfNaN(state.run.locationCounter + line.operandValue);
    line.listingMode = ListingMode::AddressOnly;
    // The count is kept modulo 2^32; the location counter moves the full amount.
    line.objectCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(roundToInteger(line.operandValue))));
}

void setOrigin(AssemblyState& state) {
    evaluateFirstOperand(state);
    state.run.locationCounter = state.line.operandValue;
    state.line.listingMode = ListingMode::AddressOnly;
}

void endSource(AssemblyState& state) {
    state.run.passDone = true;
    if (state.run.pass == 2 && !state.line.operand1Field.empty()) {
        evaluateFirstOperand(state);
        state.run.startAddress = lowWord(state.line.operandValue);
    }
}

void setSubtitle(AssemblyState& state) {
    CurrentLine& line = state.line;
    --state.run.lineNumber;
    if (state.run.pass == 2 || state.settings.subtitle == " ") {
        std::size_t column = line.operand1Field.empty() ? 0 : line.sourceLine.find(line.operand1Field);
        if (column == std::string::npos) column = 0;
        state.settings.subtitle = line.sourceLine.substr(column);
        line.listingMode = ListingMode::SourceOnly;
    }
}

void ejectPage(AssemblyState& state) {
    --state.run.lineNumber;
    if (state.run.pass != 2) return;
    state.page.lineOnPage = state.settings.pageLength;
    state.line.listingMode = ListingMode::SourceOnly;
    countListingLine(state);
}

void equateLabel(AssemblyState& state) {
    CurrentLine& line = state.line;
    if (line.labelField.empty() && state.run.pass == 2) {
        report(state, "EQU without a label");
        return;
    }
    evaluateFirstOperand(state);
    if (state.run.pass == 1) {
        if (line.labelStored) setNewestSymbolValue(state, line.operandValue);
        return;
    }
    line.listingMode = ListingMode::ValueLine;
    line.value1 = line.operandValue;
}

void runDirective(AssemblyState& state, DirectiveCode code) {
    switch (code) {
    case DirectiveCode::DB: defineBytes(state); break;
    case DirectiveCode::DW: defineWords(state); break;
    case DirectiveCode::DS: defineStorage(state); break;
    case DirectiveCode::ORG: setOrigin(state); break;
    case DirectiveCode::END: endSource(state); break;
    case DirectiveCode::TITLE: setSubtitle(state); break;
    case DirectiveCode::EJECT: ejectPage(state); break;
    case DirectiveCode::EQU: equateLabel(state); break;
    }
}

}  // namespace pellux
