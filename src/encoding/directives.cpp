#include "encoding/directives.h"

#include <cstdint>
#include <string_view>

#include "core/numeric.h"
#include "encoding/instruction_encoder.h"
#include "source/statement_fields.h"
#include "symbols/operand_evaluation.h"
#include "symbols/symbol_table.h"

namespace pellux {

namespace {

// A directive's operands: "$" is the location counter.
EvaluationContext evaluationOf(const StatementContext& context) { return context.evaluation(0); }

void evaluateFirstOperand(StatementContext& context) {
    context.line.operand.operandText = context.line.operand1Field;
    evaluateOperand(context.line.operand, evaluationOf(context));
}

// Walks the operand list of DB or DW from just behind the mnemonic; calls
// handle for every token after evaluating it.
template <typename Handle>
void forEachListOperand(StatementContext& context, Handle handle) {
    CurrentLine& line = context.line;
    const EvaluationContext evaluation = evaluationOf(context);
    line.scanStart = line.scanEnd = line.operandListStart;
    while (line.scanStart < line.statementEnd) {
        if (!scanToken(line)) break;
        line.operand.operandText = line.token;
        evaluateOperand(line.operand, evaluation);
        handle();
    }
}

// Bytes a DB operand makes, its evaluation done.
std::int32_t bytesOfByteOperand(const Operand& operand) {
    if (operand.operandKind != OperandKind::String) return 1;
    return operand.operandText.size() > 2 ? static_cast<std::int32_t>(operand.operandText.size() - 2) : 0;
}

// Pass 1 needs of a DB or DW list only the bytes it makes and what it
// leaves for later lines: the last evaluation's results, and the value of
// the last one that set a value (a later EQU or ORG whose operand fails
// takes it). An evaluation in pass 1 changes nothing another one reads, so
// the last operand is evaluated, then, when it sets no value, those before
// it from the back until one does; and the DB operands that may be texts
// (an apostrophe in them), for their length. False, with nothing counted,
// for a list without operands or with more than 80 columns can hold.
bool countListInPass1(StatementContext& context, DirectiveCode code) {
    CurrentLine& line = context.line;
    Operand& operand = line.operand;
    const EvaluationContext evaluation = evaluationOf(context);
    constexpr int kMostOperands = 48;  // 80 columns hold at most 40
    // Filled as far as count; left uninitialized beyond (no cost per line).
    const char* operandStart[kMostOperands];
    std::size_t operandSize[kMostOperands];
    const auto operandAt = [&](int i) { return std::string_view(operandStart[i], operandSize[i]); };
    int count = 0;
    line.scanStart = line.scanEnd = line.operandListStart;
    while (line.scanStart < line.statementEnd) {
        if (!scanToken(line)) break;
        if (count == kMostOperands) return false;
        operandStart[count] = line.token.data();
        operandSize[count++] = line.token.size();
    }
    if (count == 0) return false;

    std::int32_t bytes = code == DirectiveCode::DW ? 2 * count : 0;
    if (code == DirectiveCode::DB) {
        for (int i = 0; i + 1 < count; ++i) {
            if (operandAt(i).find('\'') == std::string_view::npos) {
                ++bytes;  // never a text
                continue;
            }
            operand.operandText = operandAt(i);
            evaluateOperand(operand, evaluation);
            bytes += bytesOfByteOperand(operand);
        }
    }
    operand.operandText = operandAt(count - 1);
    if (!evaluateOperand(operand, evaluation)) {
        // The value comes from the nearest operand before that sets one; the
        // kind and text stay the last operand's.
        const Operand last = operand;
        for (int i = count - 2; i >= 0; --i) {
            operand.operandText = operandAt(i);
            if (evaluateOperand(operand, evaluation)) break;
        }
        operand.operandKind = last.operandKind;
        operand.operandText = last.operandText;
    }
    if (code == DirectiveCode::DW) {
        line.value1 = isNumericKind(operand.operandKind) ? operand.operandValue : 0.0f;
    } else {
        bytes += bytesOfByteOperand(operand);
    }
    line.objectBytes.resize(static_cast<std::size_t>(bytes));
    line.objectCount = bytes;
    context.run.locationCounter.advance(bytes);
    return true;
}

}  // namespace

void defineBytes(StatementContext& context) {
    if (context.run.pass == 1 && countListInPass1(context, DirectiveCode::DB)) return;
    CurrentLine& line = context.line;
    const Operand& operand = line.operand;
    bool seen = false;
    forEachListOperand(context, [&] {
        seen = true;
        switch (operand.operandKind) {
        case OperandKind::String:
            // The characters between the quotes, at once.
            if (operand.operandText.size() > 2) {
                const auto* text = reinterpret_cast<const std::uint8_t*>(operand.operandText.data());
                line.objectBytes.insert(line.objectBytes.end(), text + 1, text + operand.operandText.size() - 1);
                line.objectCount = static_cast<std::int32_t>(line.objectBytes.size());
            }
            break;
        case OperandKind::Byte: appendObjectByte(line, lowByte(operand.operandValue)); break;
        default:
            context.faults.reportErrorWith(operand.operandText, [&operand] {
                return "Invalid operand [ " + std::string(operand.operandText) + " ] for DB";
            });
            appendObjectByte(line, 0);
            break;
        }
    });
    if (!seen) context.faults.reportError("Missing operand for DB");
    context.run.locationCounter.advance(line.objectCount);
}

void defineWords(StatementContext& context) {
    if (context.run.pass == 1 && countListInPass1(context, DirectiveCode::DW)) return;
    CurrentLine& line = context.line;
    const Operand& operand = line.operand;
    bool validSeen = false;
    forEachListOperand(context, [&] {
        if (isNumericKind(operand.operandKind)) {
            line.value1 = operand.operandValue;
            validSeen = true;
        } else {
            context.faults.reportErrorWith(operand.operandText, [&operand] {
                return "Invalid operand [" + std::string(operand.operandText) + "] for DW";
            });
            line.value1 = 0.0f;
        }
        emitWordOperand(line);
    });
    if (!validSeen) context.faults.reportError("Missing operand for DW");
    context.run.locationCounter.advance(line.objectCount);
}

void defineStorage(StatementContext& context) {
    CurrentLine& line = context.line;
    evaluateFirstOperand(context);
    if (!isNumericKind(line.operand.operandKind)) {
        context.faults.reportError("Invalid operand type");
        return;
    }
    context.run.locationCounter.reserve(line.operand.operandValue);
    line.listingMode = ListingMode::AddressOnly;
    line.reservedSize = line.operand.operandValue;
    // The count is kept modulo 2^32; the location counter moves the full amount.
    line.objectCount = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(roundToInteger(line.operand.operandValue))));
}

void setOrigin(StatementContext& context) {
    evaluateFirstOperand(context);
    context.run.locationCounter.set(context.line.operand.operandValue);
    context.line.listingMode = ListingMode::AddressOnly;
    context.line.reservedSize = 0.0f;
}

void endSource(StatementContext& context) {
    context.run.passDone = true;
    if (context.run.pass == 2 && !context.line.operand1Field.empty()) {
        evaluateFirstOperand(context);
        context.run.startAddress = lowWord(context.line.operand.operandValue);
    }
}

void setSubtitle(StatementContext& context) {
    CurrentLine& line = context.line;
    --context.run.lineNumber;
    if (context.run.pass == 2 || context.subtitle == " ") {
        std::size_t column = line.operand1Field.empty() ? 0 : line.sourceLine.find(line.operand1Field);
        if (column == std::string::npos) column = 0;
        // In place: a long TITLE is held by the line and the subtitle, not
        // by a third copy on the way.
        context.subtitle.assign(line.sourceLine, column);
        line.listingMode = ListingMode::SourceOnly;
    }
}

void ejectPage(StatementContext& context) {
    --context.run.lineNumber;
    if (context.run.pass != 2) return;
    context.line.listingMode = ListingMode::SourceOnly;
    context.line.ejectsPage = true;
}

void equateLabel(StatementContext& context) {
    CurrentLine& line = context.line;
    if (line.labelField.empty() && context.run.pass == 2) {
        context.faults.reportError("EQU without a label");
        return;
    }
    evaluateFirstOperand(context);
    if (context.run.pass == 1) {
        if (line.labelStored) setNewestSymbolValue(context.symbols, line.operand.operandValue);
        return;
    }
    line.listingMode = ListingMode::ValueLine;
    line.value1 = line.operand.operandValue;
}

void runDirective(StatementContext& context, DirectiveCode code) {
    switch (code) {
    case DirectiveCode::DB: defineBytes(context); break;
    case DirectiveCode::DW: defineWords(context); break;
    case DirectiveCode::DS: defineStorage(context); break;
    case DirectiveCode::ORG: setOrigin(context); break;
    case DirectiveCode::END: endSource(context); break;
    case DirectiveCode::TITLE: setSubtitle(context); break;
    case DirectiveCode::EJECT: ejectPage(context); break;
    case DirectiveCode::EQU: equateLabel(context); break;
    }
}

}  // namespace pellux
