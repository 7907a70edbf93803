/*
 * Warns about statements that assemble but may not mean what they say. In pass 1 notePass1Line
 * queues the values that EQU, ORG and DS worked with; in pass 2 warnAboutStatement runs after a
 * statement is encoded and goes through its operands again with a Replay, which takes the
 * encoder's recorded evaluations where it can and evaluates anew where it cannot. Checks by
 * instruction class or directive follow, some comparing with the queued pass 1 values. Statements
 * must come in source order, since both the queue and the operand value carried from line to line
 * depend on it.
 */
#include "encoding/statement_warnings.h"

#include <cmath>
#include <string>

#include "core/warning_text.h"
#include "encoding/instruction_encoder.h"
#include "encoding/statement_context.h"
#include "encoding/value_warnings.h"
#include "source/statement_fields.h"
#include "symbols/operand_warnings.h"

namespace pellux {

namespace {

// The token behind field on the line, if any.
std::string_view tokenAfter(const CurrentLine& line, std::string_view field) {
    const std::string_view text = line.sourceLine;
    // Pointer arithmetic gives the column, so field must be a view into sourceLine and not a copy.
    std::size_t at = static_cast<std::size_t>(field.data() + field.size() - text.data());
    const std::size_t end = static_cast<std::size_t>(line.statementEnd);
    while (at < end && (text[at] == ' ' || text[at] == ',')) ++at;
    // Blanks and commas both separate: behind B in "MOV A,B, C" the token is C. With nothing left,
    // stop equals at and the result is empty.
    std::size_t stop = at;
    while (stop < end && text[stop] != ' ' && text[stop] != ',') ++stop;
    return text.substr(at, stop - at);
}

// A reporter that shows nothing: the replay's evaluations were reported
// when the statement made them.
class SilentFaults final : public FaultReporter {
public:
    bool showsFaults() const override { return false; }
    void reportErrorIn(std::string_view, std::string_view) override {}
};

// Kept out of line so that the inlined check stays small. ADD SP, for example, encodes as 128 + 3
// = 131 (83H), the same byte as ADD E.
[[gnu::noinline]] void warnAboutPairAsRegister(WarningReporter& warnings, std::string_view name) {
    warnings.warnWith(WarningCause::NotEightBitRegister, name, [&] {
        return std::string(name) + " is no 8-bit register: it carries the code 3 of E, so the instruction works on E";
    });
}

// Inlined: nearly every register is one.
[[gnu::always_inline]] inline void warnAboutEightBitRegister(WarningReporter& warnings, const EvaluatedField& operand) {
    if (operand.kind != OperandKind::Register) return;
    // The name has to be compared, because the value 3 is the same for E, SP and PSW.
    const std::string_view name = registerTermOf(operand.field, operand.facts);
    if (name == "SP" || name == "PSW") warnAboutPairAsRegister(warnings, name);
}

void warnAboutMove(WarningReporter& warnings, const EvaluatedField& destination, const EvaluatedField& source) {
    if (destination.kind != OperandKind::Register || source.kind != OperandKind::Register) return;
    // 6 is the code of M: 64 + 8 * 6 + 6 = 118 (76H). Small whole numbers are exact in a float, so
    // comparing with != works.
    if (destination.value != 6.0f || source.value != 6.0f) return;
    warnings.warnWith(WarningCause::MoveMemoryToMemory, destination.field,
                      [] { return std::string("MOV M,M is the opcode 76H, which is HLT"); });
}

// Operand fields the statement never reads, from firstIgnored (1, 2 or 3)
// on. Asked first inline, as nearly every statement has none.
[[gnu::noinline]] void warnAboutIgnoredFields(WarningReporter& warnings, const CurrentLine& line, int firstIgnored);
// firstIgnored is the number of the first operand the statement does not use: 1 when it takes
// none, 3 when it takes two.
[[gnu::always_inline]] inline void warnAboutIgnoredOperands(WarningReporter& warnings, const CurrentLine& line,
                                                            int firstIgnored) {
    // There is no third field, so for 3 the second one is tested: when that is empty, nothing can
    // follow it.
    const std::string_view& last = firstIgnored == 1 ? line.operand1Field : line.operand2Field;
    if (last.empty()) return;
    // Nothing behind the second field: no token after it.
    const char* const end = line.sourceLine.data() + line.statementEnd;
    if (firstIgnored == 3 && last.data() + last.size() >= end) return;
    warnAboutIgnoredFields(warnings, line, firstIgnored);
}

void warnAboutIgnoredFields(WarningReporter& warnings, const CurrentLine& line, int firstIgnored) {
    std::string_view ignored;
    if (firstIgnored == 1) {
        ignored = line.operand1Field;
    } else if (firstIgnored == 2) {
        ignored = line.operand2Field;
    } else if (!line.operand2Field.empty()) {
        // This can still come back empty, when only blanks or commas stand behind the second
        // field.
        ignored = tokenAfter(line, line.operand2Field);
    }
    if (ignored.empty()) return;
    warnings.warnWith(WarningCause::IgnoredOperand, ignored, [&] {
        // Indexed by firstIgnored - 1, which is why only 1, 2 and 3 may be passed.
        const char* const takes[] = {"no operand", "one operand", "two operands"};
        // Only the first field is quoted, so "NOP 1,2" reads "NOP takes no operand: 1 and what
        // follows is ignored".
        const bool more = firstIgnored == 1 && !line.operand2Field.empty();
        return std::string(line.mnemonicField) + " takes " + takes[firstIgnored - 1] + ": " + std::string(ignored) +
               (more ? " and what follows" : "") + " is ignored";
    });
}

void warnAboutText(WarningReporter& warnings, std::string_view text) {
    // The outer quotes are cut off before searching, so that they do not count as part of a pair.
    // Four characters are the least that can hold '' between quotes; 'IT''S' is warned about,
    // 'ITS' is not.
    if (text.size() < 4 || text.substr(1, text.size() - 2).find("''") == std::string_view::npos) return;
    warnings.warnWith(WarningCause::DoubledApostrophe, text, [&] {
        return std::string(text) +
               " stores two apostrophes for each '' inside it: a text has no escape for the "
               "apostrophe (write its code, 27H, as an operand of its own)";
    });
}

// The note that pass 1 took on this physical line, if any.
const Pass1Value* pass1ValueOfLine(StatementWarnings& warnings, std::uint64_t physicalLine) {
    auto& notes = warnings.pass1Values;
    while (!notes.empty() && notes.front().physicalLine < physicalLine) notes.pop_front();
    if (notes.empty() || notes.front().physicalLine != physicalLine) return nullptr;
    // The note stays in the queue, so the pointer holds until a lookup for a later line removes
    // it.
    return &notes.front();
}

// The evaluations of one line again, in the order the statement made them.
class Replay {
public:
    // "$" is the address of the statement: the location counter before it.
    // recorded: the encoder's evaluations of this statement, if it made any.
    Replay(StatementWarnings& warnings, StatementContext& context, float statementAddress,
           const RecordedEvaluations* recorded)
        : reporter(*warnings.reporter),
          line(context.line),
          kept_(warnings.keptOperandMessage),
          symbols_(context.symbols),
          statementAddress_(statementAddress),
          recorded_(recorded),
          own_(warnings.replayed) {
        // Starts from the value the previous statement left, so that an operand without a value of
        // its own borrows the same number here as it did there.
        operand_.operandValue = warnings.valueBefore;
    }

    // Evaluates text as the statement did, with the operand's own warnings;
    // what the statement recorded of the same evaluation is taken where it
    // stands. The field given stays as it is for the next evaluation, not
    // the one after.
    [[gnu::always_inline]] const EvaluatedField& evaluate(std::string_view text) {
        const EvaluatedField* seen = nullptr;
        // Position and length are compared, not characters: this finds the very same field of the
        // line, and the two operands of MOV A,A stay distinct.
        if (recorded_ && next_ < recorded_->count && recorded_->at[next_].seen.field.data() == text.data() &&
            recorded_->at[next_].seen.field.size() == text.size()) {
            const RecordedEvaluation& record = recorded_->at[next_++];
            seen = &record.seen;
            // The operand is put into the state the recorded evaluation left, as a later one made
            // here may build on its value.
            operand_.operandText = record.textAfter;
            operand_.operandKind = record.seen.kind;
            operand_.operandValue = record.seen.value;
        } else {
            recorded_ = nullptr;  // the evaluations after it start elsewhere
            // The two slots take turns, so a result survives exactly one further call.
            // warnAboutInstruction relies on this when it holds both operands at once.
            EvaluatedField& own = own_[evaluations_ & 1];
            operand_.operandText = text;
            // Set up here, not with the replay: most fields take the record.
            SilentFaults faults;
            // The null recorder keeps label uses from entering the cross-reference a second time.
            evaluateOperandWithFacts(operand_, {symbols_, statementAddress_, faults, nullptr}, own.facts);
            own.field = text;
            own.kind = operand_.operandKind;
            own.value = operand_.operandValue;
            seen = &own;
        }
        ++evaluations_;
        // Runs for recorded and fresh evaluations alike, so callers add only the warnings that
        // depend on the statement.
        warnAboutOperand(reporter, text, operand_, seen->facts, kept_);
        return *seen;
    }
    // Belongs to the latest evaluate() call and changes with the next one.
    std::string_view textAfterEvaluation() const { return operand_.operandText; }

    WarningReporter& reporter;
    CurrentLine& line;

private:
    KeptOperandMessage& kept_;
    // Carries its value from one evaluate() call to the next, as the line's own operand does while
    // encoding.
    Operand operand_;
    const SymbolTable& symbols_;
    float statementAddress_;
    const RecordedEvaluations* recorded_;
    // Index of the next recorded evaluation; it moves on only when a field matches.
    int next_ = 0;
    // The fields evaluated here, the last two (the room is the warnings',
    // not emptied for every line).
    EvaluatedField (&own_)[2];
    // Counts recorded and fresh evaluations together; its lowest bit chooses the slot in own_.
    unsigned evaluations_ = 0;
};

// Mirrors the encoder's methods class by class and leaves out what they report as errors already.
void warnAboutInstruction(Replay& replay, InstructionClass instructionClass, int length) {
    WarningReporter& warnings = replay.reporter;
    const CurrentLine& line = replay.line;
    // Both fields are evaluated whatever the class needs, in the order of the encoder's
    // constructor; otherwise the records would not match and borrowed values would differ.
    const EvaluatedField& first = replay.evaluate(line.operand1Field);
    const EvaluatedField& second = replay.evaluate(line.operand2Field);
    switch (instructionClass) {
    case InstructionClass::MoveRegisters:
        warnAboutEightBitRegister(warnings, first);
        warnAboutEightBitRegister(warnings, second);
        warnAboutMove(warnings, first, second);
        warnAboutIgnoredOperands(warnings, line, 3);
        break;
    case InstructionClass::DestinationRegister:
        if (first.kind != OperandKind::Register) break;  // reported, and no immediate
        warnAboutEightBitRegister(warnings, first);
        // MVI uses both operands, so only a third is surplus; INR and DCR use one, so the second
        // already is.
        warnAboutIgnoredOperands(warnings, line, length == 2 ? 3 : 2);
        if (length == 2) warnAboutByte(warnings, second);
        break;
    case InstructionClass::RegisterPair:
        // The encoder takes the immediate from the first operand in this case, so that is the one
        // checked, and the second is reported there as one too many.
        if (decodeRegisterPair(line.operand1Field) > 3) {
            // Reported; encoded as an instruction without register.
            if (length == 3) warnAboutWord(warnings, first, "the word");
            break;
        }
        if (length == 3) warnAboutWord(warnings, second, "the word");
        warnAboutIgnoredOperands(warnings, line, length == 3 ? 3 : 2);
        break;
    case InstructionClass::NoRegister:
        if (length == 2) {
            warnAboutByte(warnings, first);
        } else if (length == 3) {
            warnAboutWord(warnings, first, "the word");
        } else if (line.operand2Field.empty()) {
            warnAboutIgnoredOperands(warnings, line, 1);
        }
        break;
    // No check for ignored operands is needed here or for Restart: the encoder's surplusCheck
    // reports a second one.
    case InstructionClass::SourceRegister: warnAboutEightBitRegister(warnings, first); break;
    case InstructionClass::Restart: warnAboutRestart(warnings, first); break;
    // The encoder reports wrong pairs and surplus operands of these itself, and evaluate() has
    // given the operands' own warnings.
    case InstructionClass::IndirectPair:
    case InstructionClass::StackPair:
    case InstructionClass::Directive: break;
    }
}

// DB and DW: every operand of the list, walked as the directive walks it.
void warnAboutList(Replay& replay, DirectiveCode code) {
    CurrentLine& line = replay.line;
    // Rewinds the line's own scan position to the start of the list, so the scan fields are
    // overwritten here.
    line.scanStart = line.scanEnd = line.operandListStart;
    while (line.scanStart < line.statementEnd) {
        if (!scanToken(line)) break;
        // A list may be of any length although only two results are kept, because each operand is
        // finished before the next is evaluated.
        const EvaluatedField& operand = replay.evaluate(line.token);
        if (code == DirectiveCode::DW) {
            // DW operands of other kinds get only the warnings evaluate() gives.
            if (isNumericKind(operand.kind)) warnAboutWord(replay.reporter, operand, "the word");
        } else if (operand.kind == OperandKind::String) {
            // The text as the evaluation left it is checked, not the token as written.
            warnAboutText(replay.reporter, replay.textAfterEvaluation());
        } else {
            warnAboutByte(replay.reporter, operand);
        }
    }
}

// The label keeps its value from pass 1, while the listing shows the one from pass 2. The cases
// are tried in order and at most one warning is given: unknown in pass 1, a register, a borrowed
// value, then any other difference.
void warnAboutEquate(WarningReporter& warnings, const CurrentLine& line, const EvaluatedField& operand,
                     const Pass1Value* pass1) {
    if (!pass1) return;  // no label stored in pass 1: no symbol changed
    const std::string label(line.labelField);
    // Empty when both passes agree; the tests below also use it as the sign of a difference.
    const std::string listed =
        pass1->value == operand.value ? "" : " (the listing shows " + valueText(operand.value) + ")";
    // No value in pass 1 but one now means the name was defined further down. If an earlier
    // operand had left 2 and the name turns out to be 5, the label holds 2 and the listing shows
    // 5.
    if (pass1->unknownTerm && operand.kind != OperandKind::None) {
        if (listed.empty()) return;  // the same value by chance
        warnings.warnWith(WarningCause::ForwardReference, operand.field, [&] {
            return std::string(operand.field) + " names a label defined further down: in pass 1 it was unknown, so " +
                   label + " holds " + valueText(pass1->value) +
                   ", the value an earlier operand left, for the whole run" + listed;
        });
        return;
    }
    // With E as the operand, the label holds 3.
    if (operand.kind == OperandKind::Register) {
        warnings.warnWith(WarningCause::RegisterAsNumber, operand.field, [&] {
            return std::string(registerTermOf(operand.field, operand.facts)) +
                   " is a register, not a number: " + label + " holds its code, " + decimalText(pass1->value);
        });
        return;
    }
    const std::string from = borrowedFrom(operand);
    if (!from.empty()) {
        warnings.warnWith(causeOfBorrowed(operand), operand.field, [&] {
            return from + ": " + label + " holds " + valueText(pass1->value) + ", " + sourceOfBorrowed(operand) +
                   " in pass 1" + listed;
        });
        return;
    }
    // Reached when the operand has a value of its own in pass 2 that differs from the one pass 1
    // stored.
    if (!listed.empty()) {
        warnings.warnWith(WarningCause::ForwardReference, operand.field, [&] {
            return label + " holds " + valueText(pass1->value) + ", the value its operand had in pass 1" + listed;
        });
    }
}

// ORG and DS: what pass 1 did when the operand named a later label. value
// is the counter ORG sets, or the amount DS adds, in pass 2.
void warnAboutForwardReference(WarningReporter& warnings, DirectiveCode code, const EvaluatedField& operand,
                               float value, const Pass1Value* pass1) {
    // Equal values are passed over, since the labels behind the line then keep their addresses.
    if (!pass1 || !pass1->unknownTerm || operand.kind == OperandKind::None || pass1->value == value) return;
    warnings.warnWith(WarningCause::ForwardReference, operand.field, [&] {
        // For ORG the note holds the counter as the directive left it; for DS it is 0, hence the
        // fixed wording.
        const std::string did =
            code == DirectiveCode::ORG
                ? "the location counter became " + valueText(pass1->value) + " there, not " + valueText(value)
                : "DS reserved nothing there, not " + decimalText(value) + (value == 1.0f ? " byte" : " bytes");
        return std::string(operand.field) + " names a label defined further down: in pass 1 it was unknown, so " + did +
               ", and the labels behind this line move (the phase errors)";
    });
}

void warnAboutLabelOnOrigin(WarningReporter& warnings, const CurrentLine& line, float before, float after) {
    // Without a label nothing is misplaced, and with equal addresses it makes no difference which
    // one the label takes.
    if (line.labelField.empty() || before == after) return;
    warnings.warnWith(WarningCause::LabelBeforeOrigin, line.labelField, [&] {
        return std::string(line.labelField) + " takes the address " + valueText(before) +
               " from before the ORG, not the new origin " + valueText(after) + " (put the label on the next line)";
    });
}

void warnAboutSubtitle(WarningReporter& warnings, const CurrentLine& line) {
    const std::string_view text = line.sourceLine;
    // The message has no field to point at here, so warnWith is called without one.
    if (line.operand1Field.empty()) {
        warnings.warnWith(WarningCause::SubtitleColumn,
                          [] { return std::string("TITLE without text: the subtitle is the whole line"); });
        return;
    }
    // The field's own column is compared with the first place its text occurs. In "TITLE E" the
    // operand is at column 6, counted from 0, but the first E is at 4, inside the mnemonic, so the
    // subtitle reads "E E".
    const std::size_t operandColumn = static_cast<std::size_t>(line.operand1Field.data() - text.data());
    const std::size_t column = text.find(line.operand1Field);
    if (column == operandColumn || column == std::string_view::npos) return;
    warnings.warnWith(WarningCause::SubtitleColumn, line.operand1Field, [&] {
        return "the subtitle starts where " + std::string(line.operand1Field) +
               " first occurs on the line, so it reads " + std::string(text.substr(column));
    });
}

// counterBefore is the location counter ahead of the directive; only ORG needs it, for a label on
// the same line.
void warnAboutDirective(Replay& replay, StatementWarnings& warnings, StatementContext& context, DirectiveCode code,
                        float counterBefore) {
    WarningReporter& reporter = replay.reporter;
    const CurrentLine& line = context.line;
    const std::uint64_t physicalLine = context.run.physicalLine;
    switch (code) {
    case DirectiveCode::DB:
    case DirectiveCode::DW: warnAboutList(replay, code); break;
    case DirectiveCode::DS: {
        const EvaluatedField& operand = replay.evaluate(line.operand1Field);
        warnAboutStorage(reporter, operand);
        // Without a number there is no amount to compare. A note left unread here is dropped by
        // the lookup for a later line.
        if (isNumericKind(operand.kind))
            warnAboutForwardReference(reporter, code, operand, operand.value, pass1ValueOfLine(warnings, physicalLine));
        warnAboutIgnoredOperands(reporter, line, 2);
        break;
    }
    case DirectiveCode::ORG: {
        const EvaluatedField& operand = replay.evaluate(line.operand1Field);
        const Pass1Value* const pass1 = pass1ValueOfLine(warnings, physicalLine);
        // A borrowed value need not be the same in pass 1, which evaluates
        // no instruction operands.
        const std::string inPass1 = pass1 && !pass1->unknownTerm && pass1->value != operand.value
                                        ? "; in pass 1 it became " + valueText(pass1->value) +
                                              ", and the labels behind this line move (the phase errors)"
                                        : "";
        // inPass1 is filled only when the term was known in pass 1, and the next call warns only
        // when it was unknown, so one difference is not told twice.
        warnAboutOrigin(reporter, operand, inPass1);
        warnAboutForwardReference(reporter, code, operand, operand.value, pass1);
        warnAboutLabelOnOrigin(reporter, line, counterBefore, operand.value);
        warnAboutIgnoredOperands(reporter, line, 2);
        break;
    }
    case DirectiveCode::END:
        // END may stand without an operand, and then there is no start address to check.
        if (!line.operand1Field.empty()) {
            const EvaluatedField& operand = replay.evaluate(line.operand1Field);
            // A failed operand is reported, but not that the start address is then borrowed.
            if (operand.kind == OperandKind::None) {
                warnAboutNotANumber(reporter, operand, "the start address");
            } else {
                warnAboutWord(reporter, operand, "the start address");
            }
        }
        warnAboutIgnoredOperands(reporter, line, 2);
        break;
    case DirectiveCode::EQU:
        if (line.labelField.empty()) break;  // reported, and not evaluated
        warnAboutEquate(reporter, line, replay.evaluate(line.operand1Field), pass1ValueOfLine(warnings, physicalLine));
        warnAboutIgnoredOperands(reporter, line, 2);
        break;
    // The text of a title is not an expression, so it is not evaluated.
    case DirectiveCode::TITLE: warnAboutSubtitle(reporter, line); break;
    case DirectiveCode::EJECT: warnAboutIgnoredOperands(reporter, line, 1); break;
    }
}

}  // namespace

// Has to be called in pass 1 after the directive has run, because it reads the operand's result
// and the counter as they were left, and in line order, because pass1ValueOfLine drops notes from
// the front.
void notePass1Line(StatementWarnings& warnings, const CurrentLine& line, const PassControl& run) {
    const Operand& operand = line.operand;
    // A field that is filled but gave no kind could not be evaluated in pass 1, as happens with a
    // label defined later.
    const bool unknownTerm = operand.operandKind == OperandKind::None && !line.operand1Field.empty();
    // An EQU whose label was stored (the symbol table bounds their number);
    // an ORG or DS only when its value was not its own, as pass 2 needs no
    // more.
    const bool borrowed = unknownTerm || line.operand1Field.empty() || operand.operandKind == OperandKind::String;
    if (line.mnemonicField == "EQU") {
        // Noted even when the value is the operand's own, since pass 2 compares it with the one
        // the listing shows.
        if (line.labelStored) warnings.pass1Values.push_back({run.physicalLine, operand.operandValue, unknownTerm});
    } else if (!borrowed) {
        return;
    } else if (line.mnemonicField == "ORG") {
        // The counter is noted rather than the operand, as it is what the labels behind the line
        // were given.
        warnings.pass1Values.push_back({run.physicalLine, run.locationCounter, unknownTerm});
    } else if (line.mnemonicField == "DS" && unknownTerm) {
        warnings.pass1Values.push_back({run.physicalLine, 0.0f, unknownTerm});  // DS then reserves nothing
    }
}

namespace {

// The encoder's evaluations, where they are this statement's.
const RecordedEvaluations* recordedFor(const RecordedEvaluations& recorded, float statementAddress) {
    // The count shows that something was recorded, the address that it was for this statement.
    // Both sides come from the same counter, so exact comparison is enough.
    return recorded.count != 0 && recorded.statementAddress == statementAddress ? &recorded : nullptr;
}

// The statement's entry: an instruction's as its encoder found it, else
// looked up again.
const Opcode* opcodeOf(const RecordedEvaluations* recorded, const CurrentLine& line) {
    // The same position and length mean the very field the encoder looked up, which saves a second
    // lookup; directives record nothing and go through findOpcode.
    if (recorded && recorded->mnemonic.data() == line.mnemonicField.data() &&
        recorded->mnemonic.size() == line.mnemonicField.size())
        return recorded->opcode;
    return findOpcode(line.mnemonicField);
}

}  // namespace

// To be called after encodeStatement, with the counter as it was before it: that is the address
// the record carries and the value of "$".
void warnAboutStatement(StatementWarnings& warnings, StatementContext& context, float counterBefore) {
    const CurrentLine& line = context.line;
    const RecordedEvaluations* const recorded = recordedFor(warnings.recorded, counterBefore);
    // An unknown mnemonic gets no replay, having been reported as an error, but the two
    // assignments at the end still apply to it.
    if (const Opcode* opcode = opcodeOf(recorded, line); opcode != nullptr) {
        Replay replay(warnings, context, counterBefore, recorded);
        if (opcode->length == 0) {
            warnAboutDirective(replay, warnings, context, static_cast<DirectiveCode>(opcode->base), counterBefore);
        } else {
            warnAboutInstruction(replay, opcode->instructionClass, opcode->length);
        }
    }
    // Must follow the replay, which needs the value of the line before; from here on it is the
    // starting value for the next statement.
    warnings.valueBefore = line.operand.operandValue;
    // Empties the record for the next line. Otherwise a statement that an ORG puts at the same
    // address could pick up evaluations of an older one.
    warnings.recorded.count = 0;
}

// Needs a line with a label whose labelField is a view into sourceLine, as its column is found by
// subtracting pointers.
void warnAboutLabel(const CurrentLine& line, std::int64_t lineNumber, WarningReporter& warnings) {
    const std::string_view text = line.sourceLine;
    const std::size_t behind = static_cast<std::size_t>(line.labelField.data() - text.data()) + line.labelField.size();
    // A colon marks the name as a label on purpose, which silences the first warning. The bound
    // matters when the label ends the line.
    const bool colon = behind < text.size() && text[behind] == ':';
    // "MOV A,B" from column 1 makes MOV the label and A the mnemonic, while a lone RET there
    // leaves no mnemonic and so no code.
    if (!colon && findOpcode(line.labelField) != nullptr) {
        warnings.warnWith(WarningCause::MnemonicAsLabel, line.labelField, [&] {
            return std::string(line.labelField) + " in column 1 is a label, not a mnemonic: " +
                   (line.mnemonicField.empty()
                        ? std::string("the line yields no code")
                        : "the statement is read from " + std::string(line.mnemonicField) + " on");
        });
    }
    if (line.labelField == "$CREF" && lineNumber != 1) {
        warnings.warnWith(WarningCause::CrossReferenceLate, line.labelField, [] {
            return std::string(
                "$CREF asks for the cross-reference file only as the label of line 1: here it is an "
                "ordinary label");
        });
    }
}

}  // namespace pellux
