/*
 * Turns split statements of an assembler source into records of bytes, address, label and notes,
 * and moves the address along as it goes. A pass starts with beginPass; each statement then goes
 * through assemble, which handles conditionals first, then skipped lines, control lines, labels,
 * and last the instruction or directive. Passes that do not write only measure, so sizes found
 * there have to match what the writing pass emits. countPlainInstruction is a shortcut for such
 * passes that moves the same address_ without a record. Symbols, macros, the stack of open IFs and
 * forwardValued_ are shared by the methods, so statements must come in source order.
 */
#include "extended/statement_assembly.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "encoding/opcode_table.h"
#include "extended/blanks.h"
#include "extended/expression_tokens.h"
#include "extended/words.h"

namespace pellux::extended {

namespace {

// One more than the highest address. Sums are tested with >, so code whose last byte lies at
// 0FFFFH may leave address_ at exactly 10000H without a note; 3 bytes placed at 0FFFFH give
// 10002H, which is noted and wraps to 2.
constexpr std::uint32_t kAddressSpace = 0x10000;

// The characters of a quoted text: '' is one apostrophe.
std::string unquoted(std::string_view quoted) {
    // The first character is dropped without a look, so callers pass a text that starts with an
    // apostrophe. A closing one is dropped if there, which lets an unclosed text through. 'IT''S'
    // becomes IT''S here and IT'S after the loop.
    std::string_view inner = quoted.substr(1);
    if (!inner.empty() && inner.back() == '\'') inner.remove_suffix(1);
    std::string text;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        text += inner[i];
        // Steps over the second apostrophe of a pair, as the first was just copied.
        if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
    }
    return text;
}

// A file name as INCLUDE or MACLIB writes it: quoted or bare.
std::string fileName(std::string_view text) {
    // A lone apostrophe is too short to be a quoted text and stays as a bare name.
    if (text.size() >= 2 && text.front() == '\'') return unquoted(text);
    return std::string(text);
}

// Compares with capitals, so the word must already be canonical. directive uses it to choose
// macroDirective, and assemble uses it to keep the names on such lines out of the noted uses.
bool isMacroWord(std::string_view word) {
    return word == "MACRO" || word == "ENDM" || word == "LOCAL" || word == "EXITM" || word == "REPT" || word == "IRP" ||
           word == "IRPC";
}

constexpr std::uint64_t kMacroKey = wordKey("MACRO");

// Whether the line has an apostrophe or a !: sixteen bytes a step, the
// last step reading the line's last sixteen bytes again.
bool hasQuoteOrBang(std::string_view line) {
#if defined(__SSE2__)
    // Shorter lines must not come here: the last load starts at size - 16, which would lie before
    // the line.
    if (line.size() >= 16) {
        const auto hitsAt = [&](std::size_t at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
            return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')),
                                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('!')))) != 0;
        };
        // A line of 35 bytes is read at 0 and 16, then at 19 for bytes 19 to 34. With a length
        // that is a multiple of 16 the last block is merely read twice.
        for (std::size_t at = 0; at + 16 <= line.size(); at += 16)
            if (hitsAt(at)) return true;
        return hitsAt(line.size() - 16);
    }
#endif
    return line.find_first_of("'!") != std::string_view::npos;
}

// The words every statement is first looked at for, compared as keys.
constexpr std::uint64_t kIfKey = wordKey("IF");
constexpr std::uint64_t kElseKey = wordKey("ELSE");
constexpr std::uint64_t kEndifKey = wordKey("ENDIF");
constexpr std::uint64_t kEquKey = wordKey("EQU");
constexpr std::uint64_t kSetKey = wordKey("SET");

// Every field as a new record has it; the lists keep their room. A field
// added to AssembledStatement belongs here too (the size check says so).
void clearKeepingRoom(AssembledStatement& out) {
    // The size is compared only where pointers have 8 bytes; other targets pass whatever the size.
    // After adding a field, reset it below and then update the number, or a reused record carries
    // the field's value from one statement into the next.
    static_assert(sizeof(void*) != 8 || sizeof(AssembledStatement) == 600, "clear the new field here");
    out.listed = Listed::SourceOnly;
    out.address = 0;
    out.bytes.clear();
    out.advance = 0;
    out.origin.reset();
    out.value = 0;
    out.reserved = 0;
    out.notes.clear();
    out.ends = false;
    out.startAddress.reset();
    out.include.reset();
    out.subtitle.reset();
    out.ejects = false;
    out.unlisted = false;
    out.askesForCrossReference = false;
    out.skipped = false;
    out.uses.clear();
    out.label = {};
    out.opensBody.reset();
    out.call.reset();
    out.exitsExpansion = false;
}

// The row of an instruction, found by the word tables.
const Opcode* instructionOf(const WordFacts& facts) {
    // A null result is how assemble learns that the word is no instruction and belongs to
    // directive.
    return facts.opcodeRow == WordFacts::kNoOpcodeRow ? nullptr : &kOpcodes[facts.opcodeRow];
}

}  // namespace

// Must run before the first statement of each pass. Clearing macros_ drops the definitions but
// keeps the names ever defined, which directive needs for its message about a macro used too
// early. Symbol values also outlive the pass; defineLabel watches for those that change and
// records it in layoutMoved_, which starts out false here.
void StatementAssembler::beginPass(bool first, bool writing) {
    if (!first) symbols_.beginPass();
    macros_.beginPass();
    expanding_ = false;
    firstPass_ = first;
    writing_ = writing;
    address_ = 0;
    layoutMoved_ = false;
    firstMoved_.reset();
    conditionals_.clear();
    forwardValued_.clear();
}

// Drops the innermost IFs until keep are left and returns how many were dropped: with 5 open and
// keep 3 it returns 2. With keep or fewer open it changes nothing and returns 0.
std::size_t StatementAssembler::closeConditionalsAbove(std::size_t keep) {
    std::size_t closed = 0;
    while (conditionals_.size() > keep) {
        conditionals_.pop_back();
        ++closed;
    }
    return closed;
}

void StatementAssembler::noteUses(std::string_view line, ColumnRange range, AssembledStatement& out) const {
    TokenReader reader(line, range);
    for (Token token = reader.next(); token.kind != TokenKind::End; token = reader.next()) {
        // Names after a NUL are not noted, while those read before it stay in the list.
        if (token.kind == TokenKind::Operator && token.op == Operator::Nul) return;
        // Register names and names without a symbol are passed over. A name written twice in the
        // operands is added twice.
        if (token.kind == TokenKind::Name && !registerValue(canonicalName(token.text)) &&
            symbols_.find(token.text) != nullptr)
            out.uses.push_back(token.text);
    }
}

// Evaluates an operand that decides the layout: the condition of IF, the size of DS, the target of
// ORG. On a fault it adds the note itself and returns nothing, and the callers then go on with a
// false condition, a size of 0 or an unchanged address.
std::optional<std::uint16_t> StatementAssembler::layoutValue(std::string_view line, const Field& operand,
                                                             AssembledStatement& out) {
    const ExpressionContext context{symbols_, address(), nullptr, true};
    const ExpressionResult result = evaluateExpression(line, operand.columns, context);
    if (result.error) {
        const OperandProblem problem = expressionProblem(*result.error);
        out.notes.push_back({problem.message, problem.columns, std::nullopt});
        return std::nullopt;
    }
    // A name defined above whose value took one defined further down.
    TokenReader reader(line, operand.columns);
    // Evaluation alone does not catch this case. With A EQU B above B EQU 5, A lands in
    // forwardValued_, so a DS A between or below them is refused here even though A has a symbol
    // by then.
    for (Token token = reader.next(); token.kind != TokenKind::End; token = reader.next()) {
        if (token.kind == TokenKind::Name && forwardValued_.contains(canonicalName(token.text))) {
            out.notes.push_back(
                {std::string(faultMessage(ExpressionFault::MustBeDefinedBeforeUse)), token.columns, std::nullopt});
            return std::nullopt;
        }
    }
    return result.value;
}

// The symbol table decides whether the name may be defined; here its answer becomes either
// out.label or a note. An empty out.label therefore tells later steps, such as the ORG warning,
// that no label was accepted.
void StatementAssembler::defineLabel(const Statement& statement, SymbolKind kind, std::uint16_t value,
                                     std::uint64_t lineIndex, AssembledStatement& out) {
    const Field& label = statement.label;
    const DefineResult result = symbols_.define(label.text, kind, value, lineIndex);
    std::string name(label.text);
    std::string message;
    switch (result.outcome) {
    case DefineOutcome::Defined:
    case DefineOutcome::Redefined: out.label = label.text; break;
    case DefineOutcome::AlreadyDefined: message = "Duplicate definition of " + name; break;
    case DefineOutcome::KindConflict:
        message = kind == SymbolKind::Set ? name + " is a label or EQU name, not a SET name"
                                          : "Duplicate definition of " + name + ", a SET name";
        break;
    case DefineOutcome::RegisterName: message = "Register name used as a label: " + name; break;
    case DefineOutcome::ReservedWord: message = "Reserved word used as a label: " + name; break;
    case DefineOutcome::NotAName: message = "Illegal Label: " + name; break;
    }
    if (!message.empty()) out.notes.push_back({message, label.columns, std::nullopt});
    if (!result.valueChanged) return;
    // The name is stored only while layoutMoved_ is still false, so this has to come before the
    // flag is set. Later moves in the same pass leave firstMoved_ alone.
    if (!layoutMoved_) firstMoved_ = MovedName{std::string(label.text), label.columns};
    layoutMoved_ = true;
}

// Each open IF has one entry on the stack: whether its current branch is taken, and whether the
// code around it was. The second value stops an ELSE inside skipped code from switching lines back
// on.
void StatementAssembler::conditional(std::string_view word, std::string_view line, const Statement& statement,
                                     AssembledStatement& out) {
    if (word == "IF") {
        if (!taking()) {
            // An IF in skipped code is pushed too, though its operand is never evaluated;
            // otherwise its ENDIF would close the outer IF.
            conditionals_.push_back({false, false});
            out.skipped = true;
            return;
        }
        bool bit = false;
        if (conditionals_.size() >= kMaxConditionalDepth) {
            out.notes.push_back({"IF nested more than " + std::to_string(kMaxConditionalDepth) + " deep",
                                 statement.keyword.columns, std::nullopt});
        } else if (statement.operands.size() != 1 || statement.operands[0].text.empty()) {
            out.notes.push_back({"IF takes one operand", statement.keyword.columns, std::nullopt});
        } else if (const std::optional<std::uint16_t> value = layoutValue(line, statement.operands[0], out)) {
            // A value of 2 has its lowest bit clear, so the IF is false although the value is not
            // 0, and the warning is given. Values 0, 1 and 3 agree both ways and give none.
            bit = (*value & 1) != 0;
            if (bit != (*value != 0))
                out.notes.push_back({"IF takes the lowest bit of its value, " + std::to_string(*value) + ": " +
                                         (bit ? "true" : "false") + ", though the value is " +
                                         (*value != 0 ? "not 0" : "0"),
                                     statement.operands[0].columns, ExtendedWarning::IfBitAndValueDisagree});
        }
        // Reached after the faults above as well, with bit false. The entry keeps the matching
        // ENDIF in step, and an ELSE of that IF is then taken.
        conditionals_.push_back({bit, true});
        return;
    }
    if (conditionals_.empty()) {
        out.notes.push_back({std::string(word) + " without IF", statement.keyword.columns, std::nullopt});
        return;
    }
    Conditional& open = conditionals_.back();
    // Read before ENDIF pops the entry, because open refers to the top of the stack and is no
    // longer valid after pop_back.
    out.skipped = !open.parentTaking;
    if (word == "ENDIF") {
        conditionals_.pop_back();
        return;
    }
    if (open.inElse) {
        out.notes.push_back({"ELSE after ELSE for one IF", statement.keyword.columns, std::nullopt});
        return;
    }
    open.inElse = true;
    // At the first ELSE taking still holds the IF's own result, so this flips it. A second ELSE
    // returned above and leaves the branch as it was.
    open.taking = open.parentTaking && !open.taking;
}

namespace {

// A DB operand that is an expression: its byte, its fault, a register used as a number.
void appendByte(std::string_view line, ColumnRange operand, const ExpressionContext& context, AssembledStatement& out) {
    const ExpressionResult value = evaluateByte(line, operand, context);
    if (value.error) {
        const OperandProblem problem = expressionProblem(*value.error);
        out.notes.push_back({problem.message, problem.columns, std::nullopt});
    }
    if (value.registerName)
        out.notes.push_back({"Register name used as a number", *value.registerName, ExtendedWarning::RegisterAsNumber});
    // A byte is added even after a fault, so that the operand takes up the one byte the measuring
    // passes counted for it.
    out.bytes.push_back(static_cast<std::uint8_t>(value.value & 0xFF));
}

}  // namespace

// Each operand that is not empty adds the same number of bytes whether the pass writes or
// measures; the labels further down depend on that. Only the writing pass evaluates expressions,
// so names defined later cause no fault earlier.
void StatementAssembler::dataBytes(std::string_view line, const Statement& statement, AssembledStatement& out) {
    const InstructionFirstBytes instructions(symbols_);
    const ExpressionContext context{symbols_, address(), &instructions, false};
    if (statement.operands.empty())
        out.notes.push_back({"Missing operand for DB", statement.keyword.columns, std::nullopt});
    for (const Field& operand : statement.operands) {
        if (operand.text.empty()) {
            out.notes.push_back({"Missing operand for DB", operand.columns, std::nullopt});
            continue;
        }
        // Most texts are alone and hold no apostrophe: their bytes are the characters between the quotes.
        if (const std::string_view written = operand.text; written.size() > 2 && written.front() == '\'' &&
                                                           written.back() == '\'' &&
                                                           written.find('\'', 1) == written.size() - 1) {
            out.bytes.insert(out.bytes.end(), written.begin() + 1, written.end() - 1);
            continue;
        }
        if (operand.text.front() != '\'') {
            if (!writing_) {
                out.bytes.push_back(0);
                continue;
            }
            appendByte(line, operand.columns, context, out);
            continue;
        }
        TokenReader reader(line, operand.columns);
        const Token first = reader.next();
        std::string text;
        if (first.kind == TokenKind::Quoted) text = unquoted(first.text);
        const bool textAlone = first.kind == TokenKind::Quoted && reader.next().kind == TokenKind::End;
        if (textAlone && !text.empty()) {
            out.bytes.insert(out.bytes.end(), text.begin(), text.end());
            continue;
        }
        // 'AB'+80H counts 2, matching one plain character plus one evaluated byte below. 'A'+1
        // counts 1, and an empty text counts 1 through the max.
        if (!writing_) {
            // The count alone: a text stands for its characters, anything else for one byte.
            out.bytes.resize(out.bytes.size() + std::max<std::size_t>(text.size(), 1));
            continue;
        }
        if (text.size() < 2) {
            appendByte(line, operand.columns, context, out);
            continue;
        }
        // 'AB'+80H: the characters but the last, then the last one's code
        // with the rest of the expression applied.
        out.bytes.insert(out.bytes.end(), text.begin(), text.end() - 1);
        // The last character is put back in quotes to be evaluated; an apostrophe has to be
        // doubled inside them to be read as a character.
        const std::string last = text.back() == '\'' ? "''''" : "'" + std::string(1, text.back()) + "'";
        const std::string joined =
            last + std::string(line.substr(first.columns.end, operand.columns.end - first.columns.end));
        // For 'AB'+80H the byte 41H is already out and joined is 'B'+80H, which gives 42H + 80H =
        // 0C2H.
        const ExpressionResult value = evaluateByte(joined, {0, joined.size()}, context);
        if (value.error) {
            ColumnRange at = value.error->columns;
            // Columns of joined are turned back into columns of the line. Those inside the rebuilt
            // quotes point at the start of the written text; with a last of 3 characters, column 4
            // becomes one past the end of that text. The max keeps the range from ending before it
            // begins.
            const auto shift = [&](std::size_t c) {
                return c < last.size() ? first.columns.begin : c - last.size() + first.columns.end;
            };
            at = {shift(at.begin), std::max(shift(at.begin), shift(at.end))};
            out.notes.push_back({std::string(faultMessage(value.error->fault)), at, std::nullopt});
        }
        out.bytes.push_back(static_cast<std::uint8_t>(value.value & 0xFF));
    }
    out.listed = Listed::AddressAndBytes;
    out.advance = static_cast<std::uint32_t>(out.bytes.size());
}

void StatementAssembler::control(std::string_view line, const Statement& statement, AssembledStatement& out) {
    const std::string word = canonicalName(statement.keyword.text);
    std::string_view rest = statement.operandField.text;
    // The brackets come off only as a pair, so $INCLUDE(IO.ASM) and the same name without brackets
    // give one result.
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') rest = rest.substr(1, rest.size() - 2);
    if (word == "CREF") {
        out.askesForCrossReference = true;
    } else if (word == "INCLUDE") {
        std::string name = fileName(rest);
        // A drive prefix such as :F1: names no folder here.
        if (name.size() > 1 && name[0] == ':') {
            const std::size_t close = name.find(':', 1);
            // For :F1:IO.ASM the second colon is at 3, so four characters go and IO.ASM is left.
            // Without a second colon the name stays whole.
            if (close != std::string::npos) name.erase(0, close + 1);
        }
        out.include = name;
    } else if (word == "TITLE") {
        out.subtitle = fileName(rest);
        out.unlisted = true;
    } else if (word == "EJECT") {
        out.ejects = true;
        out.unlisted = true;
    } else {
        out.notes.push_back({"Control line $" + std::string(statement.keyword.text) + " ignored",
                             statement.keyword.columns, ExtendedWarning::IgnoredControl});
    }
    (void)line;
}

// Handles every keyword that is no instruction. Built-in directives are compared first, then the
// macro table is asked, and what is left is an unknown mnemonic. It fills in advance or origin but
// leaves address_ to assemble, which moves it once this returns.
void StatementAssembler::directive(std::string_view word, std::string_view line, const Statement& statement,
                                   std::uint64_t lineIndex, AssembledStatement& out) {
    const InstructionFirstBytes instructions(symbols_);
    const ExpressionContext context{symbols_, address(), &instructions, false};
    const std::vector<Field>& operands = statement.operands;
    const bool hasOperand = !operands.empty() && !operands[0].text.empty();
    const auto missing = [&] { out.notes.push_back({"Missing operand", statement.keyword.columns, std::nullopt}); };
    const auto error = [&](const ExpressionResult& result) {
        if (!result.error) return;
        const OperandProblem problem = expressionProblem(*result.error);
        out.notes.push_back({problem.message, problem.columns, std::nullopt});
    };
    if (word == "EQU" || word == "SET") {
        out.listed = Listed::Value;
        // A statement with a split problem was already noted by assemble, so only the missing
        // label gets a note here.
        if (statement.label.text.empty() || statement.problem) {
            if (!statement.problem)
                out.notes.push_back({std::string(word) + " without a label", statement.keyword.columns, std::nullopt});
            return;
        }
        if (!hasOperand) return missing();
        ExpressionResult result = evaluateExpression(line, operands[0].columns, context);
        error(result);
        // A value counts as forward if it uses a name defined further down, directly or through a
        // name already in forwardValued_. The set is updated at every EQU and SET, so X SET LATER
        // adds X and a following X SET 1 takes it out again.
        bool forward = result.usesForwardName;
        TokenReader reader(line, operands[0].columns);
        for (Token token = reader.next(); token.kind != TokenKind::End; token = reader.next())
            if (token.kind == TokenKind::Name && forwardValued_.contains(canonicalName(token.text))) forward = true;
        const std::string canonical = canonicalName(statement.label.text);
        if (forward)
            forwardValued_.insert(canonical);
        else
            forwardValued_.erase(canonical);
        // No pass has given that name its value yet: the next pass may move it.
        if (forward && firstPass_) layoutMoved_ = true;
        out.value = result.value;
        defineLabel(statement, word == "EQU" ? SymbolKind::Equ : SymbolKind::Set, result.value, lineIndex, out);
    } else if (word == "DB") {
        dataBytes(line, statement, out);
    } else if (word == "DW") {
        if (!hasOperand) out.notes.push_back({"Missing operand for DW", statement.keyword.columns, std::nullopt});
        for (const Field& operand : operands) {
            if (operand.text.empty()) {
                // If the first operand is empty, the note above has already covered the line; this
                // keeps it from being given twice.
                if (hasOperand) out.notes.push_back({"Missing operand for DW", operand.columns, std::nullopt});
                continue;
            }
            if (!writing_) {
                out.bytes.resize(out.bytes.size() + 2);
                continue;
            }
            const ExpressionResult result = evaluateExpression(line, operand.columns, context);
            error(result);
            // The low byte goes first: 1234H is stored as 34H, 12H.
            out.bytes.push_back(static_cast<std::uint8_t>(result.value & 0xFF));
            out.bytes.push_back(static_cast<std::uint8_t>(result.value >> 8));
        }
        out.listed = Listed::AddressAndBytes;
        out.advance = static_cast<std::uint32_t>(out.bytes.size());
    } else if (word == "DS") {
        out.listed = Listed::AddressOnly;
        if (!hasOperand) return missing();
        if (operands.size() > 2) out.notes.push_back({"Too many operands", operands[2].columns, std::nullopt});
        // A size that could not be evaluated reserves nothing, so the address stays where it is.
        const std::uint16_t size = layoutValue(line, operands[0], out).value_or(0);
        out.reserved = size;
        out.advance = size;
        if (operands.size() >= 2) {
            const ExpressionResult fill = evaluateByte(line, operands[1].columns, context);
            error(fill);
            // With a fill value the space becomes real bytes; without one, bytes stays empty and
            // only reserved and advance tell the size.
            out.bytes.assign(size, static_cast<std::uint8_t>(fill.value & 0xFF));
            out.listed = Listed::AddressAndBytes;
        }
    } else if (word == "ORG") {
        out.listed = Listed::AddressOnly;
        if (!hasOperand) return missing();
        if (const std::optional<std::uint16_t> origin = layoutValue(line, operands[0], out)) out.origin = origin;
        // assemble defined the label before calling directive, so it holds the old address: with
        // 100H current, X: ORG 200H gives X the value 100H.
        if (!out.label.empty())
            out.notes.push_back({"Label on an ORG line: it takes the address before the ORG", statement.label.columns,
                                 ExtendedWarning::LabelOnOrigin});
    } else if (word == "END") {
        out.ends = true;
        out.listed = Listed::AddressOnly;
        if (hasOperand) {
            const ExpressionResult start = evaluateExpression(line, operands[0].columns, context);
            error(start);
            out.startAddress = start.value;
        }
    } else if (word == "TITLE") {
        out.subtitle = hasOperand ? fileName(statement.operandField.text) : std::string();
        out.unlisted = true;
    } else if (word == "EJECT") {
        out.ejects = true;
        out.unlisted = true;
    } else if (word == "INCLUDE" || word == "MACLIB") {
        if (!hasOperand) return missing();
        std::string name = fileName(statement.operandField.text);
        const std::size_t slash = name.rfind('/');
        // The dot is looked for from the last slash on, so one in a folder name does not count:
        // LIBS.V2/IO becomes LIBS.V2/IO.LIB, while IO.MAC is kept.
        if (word == "MACLIB" && name.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
            name += ".LIB";
        out.include = name;
    } else if (isMacroWord(word)) {
        macroDirective(word, line, statement, out);
    } else if (const MacroDefinition* macro = macros_.find(word)) {
        macroCall(*macro, line, statement, out);
    } else if (macros_.definedInSomePass(word)) {
        // The name is known only from an earlier pass, so during the first pass the same line is
        // reported as an unknown mnemonic instead.
        out.notes.push_back({"Macro " + std::string(statement.keyword.text) + " is used before its definition",
                             statement.keyword.columns, std::nullopt});
    } else {
        out.notes.push_back(
            {"Unknown mnemonic " + std::string(statement.keyword.text), statement.keyword.columns, std::nullopt});
    }
}

// Handles a line completely if it is blank, a comment or an indented instruction without a label,
// and then returns true. False means nothing was changed and the line still has to be split and
// given to assemble. It has to accept only lines for which assemble would move the address by the
// same amount.
bool StatementAssembler::countPlainInstruction(std::string_view line) {
    if (writing_ || !taking() || line.size() > kMaxStatementLength) return false;
    if (hasQuoteOrBang(line)) return false;
    const std::size_t at = skipBlanks(line, 0, line.size());
    // A line of blanks or a comment alone does nothing.
    if (at == line.size() || line[at] == ';') return true;
    if (at == 0 || !isNameStart(line[at])) return false;
    const std::size_t end = nameEnd(line, at);
    // Behind the mnemonic a blank, the comment or nothing (a colon would make it a label).
    if (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ';') return false;
    const WordFacts facts = wordFacts(textAt(line, at, end));
    if (!facts.mnemonic) return false;
    // `MOV MACRO` opens a body (and says the name is reserved).
    // Most operands are told apart from it by their first character.
    const std::size_t next = skipBlanks(line, end, line.size());
    // Setting bit 20H folds M and m together, so the key is worked out only for operands starting
    // with either. MOV M,A gets that far, differs from MACRO and is counted.
    if (next < line.size() && (line[next] | 0x20) == 'm' &&
        wordKey(textAt(line, next, nameEnd(line, next))) == kMacroKey)
        return false;
    // The row is used without a null test, which relies on facts.mnemonic being set only for words
    // that have one.
    const Opcode* opcode = instructionOf(facts);
    const auto advance = static_cast<std::uint32_t>(opcode->length);
    // Wraps just as assemble does but adds no note; the writing pass never takes this shortcut, so
    // assemble reports the overflow there.
    address_ = address_ + advance > kAddressSpace ? (address_ + advance) % kAddressSpace : address_ + advance;
    return true;
}

AssembledStatement StatementAssembler::assemble(std::string_view line, const Statement& statement,
                                                std::uint64_t lineIndex) {
    AssembledStatement out;
    assemble(line, statement, lineIndex, out);
    return out;
}

// Fills a record the caller can use again for the next statement. The address in it is the one
// before the statement; address_ itself moves only at the very end, so the label and the operands
// all see the same place.
void StatementAssembler::assemble(std::string_view line, const Statement& statement, std::uint64_t lineIndex,
                                  AssembledStatement& out) {
    clearKeepingRoom(out);
    out.address = address();
    const std::uint64_t key = statement.keywordKey;
    const FoldedName folded(statement.keyword.text, key);
    const std::string_view word = folded.view();
    // These come before the test for skipped code, since IF, ELSE and ENDIF must be followed there
    // too for the nesting to stay right.
    if (key == kIfKey || key == kElseKey || key == kEndifKey) {
        conditional(word, line, statement, out);
        return;
    }
    if (!taking()) {
        out.skipped = true;
        return;
    }
    // A macro named like a reserved word has its own message.
    const bool reservedMacroName =
        key == kMacroKey && statement.problem && statement.problem->fault == SplitFault::ReservedWordAsLabel;
    if (statement.problem && !reservedMacroName) {
        out.notes.push_back(
            {std::string(splitFaultMessage(statement.problem->fault)), statement.problem->columns, std::nullopt});
        // Other faults are noted and the statement still goes on, without defining its label, so
        // that its bytes keep their place in the layout.
        if (statement.problem->fault == SplitFault::StatementTooLong) return;
    }
    if (statement.controlLine) {
        control(line, statement, out);
        return;
    }
    // The names in a macro line are parameters or texts, used where they are expanded.
    // No macro is named like a reserved word (its MACRO line is faulty).
    const bool reserved = statement.keywordFacts.reserved;
    if (listingUses_ && (reserved ? !isMacroWord(word) : macros_.find(word) == nullptr))
        noteUses(line, statement.operandField.columns, out);
    const bool defining = key == kEquKey || key == kSetKey || key == kMacroKey;
    // The label is defined before the operands are evaluated, so an instruction can refer to its
    // own address. EQU and SET give their label a value of their own in directive.
    if (!statement.label.text.empty() && !defining && !statement.problem)
        defineLabel(statement, SymbolKind::Label, address(), lineIndex, out);
    if (word.empty()) return;
    // Measuring needs just the length from the table. Operands are not looked at, so names still
    // undefined raise no fault in these passes.
    if (const Opcode* opcode = instructionOf(statement.keywordFacts); opcode != nullptr && !writing_) {
        out.listed = Listed::AddressAndBytes;
        out.advance = static_cast<std::uint32_t>(opcode->length);
    } else if (opcode != nullptr) {
        const InstructionFirstBytes instructions(symbols_);
        const ExpressionContext context{symbols_, address(), &instructions, false};
        encodeInstruction(*opcode, line, statement.operands, statement.keyword.columns, context, encoded_);
        for (OperandProblem& problem : encoded_.errors)
            out.notes.push_back({std::move(problem.message), problem.columns, std::nullopt});
        for (const ColumnRange& at : encoded_.registersAsNumbers)
            out.notes.push_back({"Register name used as a number", at, ExtendedWarning::RegisterAsNumber});
        out.bytes.assign(encoded_.bytes.begin(), encoded_.bytes.end());
        out.listed = Listed::AddressAndBytes;
        out.advance = static_cast<std::uint32_t>(out.bytes.size());
    } else {
        directive(word, line, statement, lineIndex, out);
    }
    // An origin replaces the address outright, and advance is then not added.
    if (out.origin) {
        address_ = *out.origin;
    } else if (address_ + out.advance > kAddressSpace) {
        out.notes.push_back({"Code past 0FFFFH", statement.keyword.columns, std::nullopt});
        address_ = (address_ + out.advance) % kAddressSpace;
    } else {
        address_ += out.advance;
    }
}

}  // namespace pellux::extended
