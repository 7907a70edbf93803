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

struct StatementContext {
    CurrentLine& line;
    PassControl& run;
    SymbolTable& symbols;
    std::string& subtitle;
    FaultReporter& faults;
    // Uses of labels for the cross-reference file (pass 2 with $CREF only).
    CrossReferenceRecorder* uses = nullptr;

    // For the operands of a statement of that length, which the location
    // counter already counts: "$" is its first byte.
    EvaluationContext evaluation(int statementLength) const {
        return {symbols, run.locationCounter - static_cast<float>(statementLength), faults, uses};
    }
};

}  // namespace pellux
