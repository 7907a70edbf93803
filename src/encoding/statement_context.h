#pragma once
// What encoding a statement touches: the line, where the pass stands, the
// symbol table, the listing's subtitle and where faults and label uses go.
#include <string>

#include "core/current_line.h"
#include "core/fault_reporter.h"
#include "core/pass_control.h"
#include "encoding/opcode_table.h"
#include "symbols/operand_evaluation.h"
#include "symbols/symbol_table.h"

namespace pellux {

// What an evaluation of an operand field gave.
struct EvaluatedField {
    std::string_view field;  // as written
    OperandKind kind = OperandKind::None;
    float value = 0.0f;
    OperandFacts facts;
};

// An evaluation of an instruction's operand as pass 2 made it, kept with
// the warnings on so that they need not make it again (nor copy it).
struct RecordedEvaluation {
    EvaluatedField seen;
    std::string_view textAfter;  // operandText after it
};

struct RecordedEvaluations {
    float statementAddress = 0.0f;
    int count = 0;  // of this line's; 0 when it recorded none
    RecordedEvaluation at[2];
    // The instruction's entry, found from this field of the line.
    const Opcode* opcode = nullptr;
    std::string_view mnemonic;
};

struct StatementContext {
    CurrentLine& line;
    PassControl& run;
    SymbolTable& symbols;
    std::string& subtitle;
    FaultReporter& faults;
    // Uses of labels for the cross-reference file (pass 2 with $CREF only).
    CrossReferenceRecorder* uses = nullptr;
    // Pass 2 with the warnings on: where an instruction keeps its
    // evaluations for them.
    RecordedEvaluations* recorded = nullptr;

    // For the operands of a statement of that length, which the location
    // counter already counts: "$" is its first byte.
    EvaluationContext evaluation(int statementLength) const {
        return {symbols, run.locationCounter - static_cast<float>(statementLength), faults, uses};
    }
};

}  // namespace pellux
