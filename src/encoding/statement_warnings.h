#pragma once
// The warnings of statements: what the encoders and directives take
// silently. With the warnings on, the pass loops hand each line here once,
// after it was encoded; this replays the line's evaluations silently (no
// messages, no cross-reference records) from the value the line found, and
// judges what the statement made of them. With the warnings off nothing of
// it runs, and the encoders are the same as without it. The passes call
// them from cold functions, so their hot paths are laid out as without
// them. What only cold functions call is built for size, and a warning on
// every line must be quick: warnAboutStatement is declared hot, out of line.
#include <cstdint>
#include <deque>
#include <string_view>

#include "core/current_line.h"
#include "core/pass_control.h"
#include "core/warnings.h"
#include "encoding/opcode_table.h"
#include "encoding/statement_context.h"
#include "symbols/operand_evaluation.h"
#include "symbols/operand_warnings.h"

namespace pellux {

struct StatementContext;

// What pass 1 made of an EQU, ORG or DS line: the value it stored, set or
// added, and whether its operand named a term that pass 1 did not know.
struct Pass1Value {
    std::uint64_t physicalLine = 0;
    float value = 0.0f;
    bool unknownTerm = false;
};

struct StatementWarnings {
    // Pass 2 gives warnings; pass 1 only takes notes.
    WarningReporter* reporter = nullptr;
    // The operand value as the last line left it: where the replay of the
    // next line's evaluations starts.
    float valueBefore = 0.0f;
    std::deque<Pass1Value> pass1Values;
    // The evaluations of the line's instruction, which the replay takes
    // in place of making them again.
    RecordedEvaluations recorded;
    // Where the replay keeps the evaluations it makes itself.
    EvaluatedField replayed[2];
    KeptOperandMessage keptOperandMessage;
};

// Pass 1, after a line: notes an EQU whose label was stored, an ORG whose
// value was not its operand's own, and a DS whose operand named a term
// pass 1 did not know.
[[gnu::cold]] void notePass1Line(StatementWarnings& warnings, const CurrentLine& line, const PassControl& run);
// Pass 2, after a line was encoded: the warnings of its statement.
// counterBefore is the location counter before the line.
[[gnu::hot]] [[gnu::noinline]] void warnAboutStatement(StatementWarnings& warnings, StatementContext& context,
                                                       float counterBefore);
// Pass 2, a line with a label: a mnemonic written as a label, "$CREF" on a
// line other than the first.
[[gnu::cold]] void warnAboutLabel(const CurrentLine& line, std::int64_t lineNumber, WarningReporter& warnings);

}  // namespace pellux
