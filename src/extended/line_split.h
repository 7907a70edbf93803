#pragma once
// The split of a source line of the extended language into statements and
// their fields, each with its columns in the line. The views point into the
// line given, which must outlive the result.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "extended/column_range.h"
#include "extended/words.h"

namespace pellux::extended {

// The longest statement (its text without the comment).
inline constexpr std::size_t kMaxStatementLength = 255;

// A field the statement does not have is empty at columns {0, 0}; an empty
// operand (`DB 1,,2`) is empty at its place.
struct Field {
    std::string_view text;
    ColumnRange columns;
};

enum class LabelForm {
    None,
    Colon,               // LOOP: anywhere before the keyword
    FirstColumn,         // a name in column 1, no colon
    BeforeDefiningWord,  // the name of an EQU, SET or MACRO line, anywhere before that word
};

enum class SplitFault {
    StatementTooLong,    // the statement is not assembled
    UnclosedQuote,       // the quote runs to the end of the line
    LabelNotAName,       // the text in column 1 is not a name
    ReservedWordAsLabel  // NOP: and the like; the label is kept for the message, never defined
};

// The message of a fault, as the listing shows it.
std::string_view splitFaultMessage(SplitFault fault);

struct SplitProblem {
    SplitFault fault;
    ColumnRange columns;
};

struct Statement {
    ColumnRange columns;  // the statement without its comment, blanks included
    // A $ in column 1: keyword is the control word behind it, operandField
    // the rest of the statement (`(name)`, `('text')`), operands empty.
    bool controlLine = false;
    Field label;  // without its colon
    LabelForm labelForm = LabelForm::None;
    Field keyword;  // mnemonic, directive, macro name or control word, as written
    // The keyword's wordKey and what the word tables say of it, so that
    // the assembler need not fold it again.
    std::uint64_t keywordKey = 0;
    WordFacts keywordFacts;
    Field operandField;  // to the comment, trailing blanks left out
    std::vector<Field> operands;
    Field comment;                // from its semicolon to the next ! or the end of the line
    bool commentRepeated = true;  // false for ;; (left out of macro expansions)
    std::optional<SplitProblem> problem;
};

// One statement for every ! outside quotes (also inside a comment); a line
// with a $ in column 1 is one control statement. Never empty.
std::vector<Statement> splitLine(std::string_view line);
// The same into statements, whose records and their operand lists keep
// their room from one line to the next.
void splitLine(std::string_view line, std::vector<Statement>& statements);

// The operands of field: split at the commas outside quotes and
// parentheses, each without its surrounding blanks. With macroArguments an
// argument that begins with < runs to its matching > (commas inside kept).
std::vector<Field> splitOperands(std::string_view line, ColumnRange field, bool macroArguments);
// The same appended to operands.
void splitOperands(std::string_view line, ColumnRange field, bool macroArguments, std::vector<Field>& operands);

}  // namespace pellux::extended
