#pragma once
// One statement of the extended language at a time, in a pass over the
// source: labels, EQU and SET into the symbol table, the directives, the
// instructions, IF/ELSE/ENDIF. No I/O: what the driver must do (an
// include, a new subtitle, the end) comes back with the statement.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "extended/column_range.h"
#include "extended/instruction_encoding.h"
#include "extended/line_split.h"
#include "extended/macros.h"
#include "extended/symbol_table.h"

namespace pellux::extended {

enum class Listed { SourceOnly, Value, AddressAndBytes, AddressOnly };

// What -W may say about a statement in the extended language.
enum class ExtendedWarning { RegisterAsNumber, IfBitAndValueDisagree, IgnoredControl, LabelOnOrigin };

struct StatementNote {
    std::string message;
    ColumnRange columns;
    std::optional<ExtendedWarning> warning;  // none: an error
};

struct AssembledStatement {
    Listed listed = Listed::SourceOnly;
    std::uint16_t address = 0;  // of the first byte
    std::vector<std::uint8_t> bytes;
    // The location counter moves this far (bytes, or a DS block); an ORG
    // sets it to origin instead.
    std::uint32_t advance = 0;
    std::optional<std::uint16_t> origin;
    std::uint16_t value = 0;  // of an EQU or SET line
    std::uint32_t reserved = 0;
    std::vector<StatementNote> notes;
    // What the driver does about the statement.
    bool ends = false;
    std::optional<std::uint16_t> startAddress;
    std::optional<std::string> include;  // the name as written
    std::optional<std::string> subtitle;
    bool ejects = false;
    bool unlisted = false;  // TITLE, EJECT: neither listed nor numbered
    bool askesForCrossReference = false;
    // Not assembled: inside an IF whose test failed.
    bool skipped = false;
    // The names used (for the cross-reference), as written.
    std::vector<std::string_view> uses;
    std::string_view label;  // defined here
    // Macros: the lines up to the matching ENDM are a body (a MACRO
    // defines it, REPT, IRP and IRPC expand it then); a call expands a
    // macro; EXITM ends the expansion the line comes from.
    struct BodyOpening {
        ExpansionPlan plan;
        bool faulty = false;  // recorded, never defined nor expanded
        ColumnRange name;     // a MACRO's, in the line
    };
    std::optional<BodyOpening> opensBody;
    struct MacroCall {
        std::shared_ptr<const MacroBody> body;
        ExpansionPlan plan;
        ColumnRange name;            // in the line
        std::int64_t definedOn = 0;  // the listing line of its MACRO line
    };
    std::optional<MacroCall> call;
    bool exitsExpansion = false;
};

// The deepest nesting of IFs assembled; an IF below it is an error, and
// false.
inline constexpr std::size_t kMaxConditionalDepth = 1024;

class StatementAssembler {
public:
    explicit StatementAssembler(SymbolTable& symbols) : symbols_(symbols) {}

    // A new pass: the counter at 0, no IF open. lineIndex numbers the
    // statements of a pass for the symbol table. A pass that does not
    // write only counts the bytes of instructions, DB and DW: their
    // operands never move the layout, and their faults are reported by
    // the pass that writes.
    void beginPass(bool first, bool writing = true);
    AssembledStatement assemble(std::string_view line, const Statement& statement, std::uint64_t lineIndex);
    // The same into out, emptied first, its lists keeping their room.
    void assemble(std::string_view line, const Statement& statement, std::uint64_t lineIndex, AssembledStatement& out);
    // In a pass that does not write: a line that is one instruction with
    // no label, no apostrophe and no ! (under 256 characters, every IF
    // around it taken) only moves the counter by the instruction's length,
    // as assemble would; a blank line or a comment alone does nothing.
    // True when the line was such a one and is counted; else it is to be
    // split and assembled like any other.
    bool countPlainInstruction(std::string_view line);
    // Whether `uses` lists the names the operands use (only the
    // cross-reference and the page read them); on at first.
    void listUses(bool on) { listingUses_ = on; }
    // True when a label or EQU name got another value than the pass before,
    // or, in the first pass, when an EQU or SET value or a %expr argument
    // took a name defined further down (the only way a value can move
    // after the first pass).
    bool layoutMoved() const { return layoutMoved_; }
    // The first of those in this pass: its name as written, where it stands.
    struct MovedName {
        std::string name;
        ColumnRange columns;
    };
    const std::optional<MovedName>& firstMoved() const { return firstMoved_; }
    std::size_t openConditionals() const { return conditionals_.size(); }
    // The conditionals opened after the first `keep`, closed with an error
    // each (an IF left open at the end of a file).
    std::size_t closeConditionalsAbove(std::size_t keep);
    std::uint16_t address() const { return static_cast<std::uint16_t>(address_); }
    MacroTable& macros() { return macros_; }
    // The lines to come are read from an expansion (LOCAL and EXITM belong there).
    void setExpanding(bool expanding) { expanding_ = expanding; }

private:
    struct Conditional {
        bool taking;        // the lines of this branch are assembled
        bool parentTaking;  // the lines around the IF are
        bool inElse = false;
    };
    bool taking() const { return conditionals_.empty() || conditionals_.back().taking; }
    void conditional(std::string_view word, std::string_view line, const Statement& statement, AssembledStatement& out);
    void defineLabel(const Statement& statement, SymbolKind kind, std::uint16_t value, std::uint64_t lineIndex,
                     AssembledStatement& out);
    void directive(std::string_view word, std::string_view line, const Statement& statement, std::uint64_t lineIndex,
                   AssembledStatement& out);
    void dataBytes(std::string_view line, const Statement& statement, AssembledStatement& out);
    void control(std::string_view line, const Statement& statement, AssembledStatement& out);
    void macroDirective(std::string_view word, std::string_view line, const Statement& statement,
                        AssembledStatement& out);
    void macroCall(const MacroDefinition& macro, std::string_view line, const Statement& statement,
                   AssembledStatement& out);
    // A call's argument or an IRP item: the text in < >, as written, or %expr's value in decimal.
    std::string argumentValue(std::string_view line, const Field& argument, AssembledStatement& out);
    // An operand that decides the layout (ORG, DS, IF): names known above.
    std::optional<std::uint16_t> layoutValue(std::string_view line, const Field& operand, AssembledStatement& out);
    void noteUses(std::string_view line, ColumnRange range, AssembledStatement& out) const;

    SymbolTable& symbols_;
    bool listingUses_ = true;
    EncodedInstruction encoded_;  // of the instruction last encoded
    std::uint32_t address_ = 0;
    bool firstPass_ = true;
    bool writing_ = true;
    bool layoutMoved_ = false;
    std::optional<MovedName> firstMoved_;
    std::vector<Conditional> conditionals_;
    // EQU and SET names whose value took a name defined further down: not
    // for the layout.
    std::unordered_set<std::string> forwardValued_;
    MacroTable macros_;
    bool expanding_ = false;
};

}  // namespace pellux::extended
