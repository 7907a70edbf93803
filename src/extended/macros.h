#pragma once
// Macros of the extended language: the definitions kept as text, the text
// replacement of parameters and LOCAL names in a body line, and an
// expansion read one line at a time (a MACRO call, REPT, IRP or IRPC), so
// that memory follows the definitions, never the lines expanded.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "extended/line_split.h"

namespace pellux::extended {

// How deep expansions nest, and how many lines a pass may expand in all.
inline constexpr std::size_t kMaxExpansionDepth = 64;
inline constexpr std::uint64_t kMaxExpandedLines = 10'000'000;

// A line of a body and where it was read (the file, its line there and the
// listing's number of it).
struct BodyLine {
    std::string text;
    std::uint64_t physicalLine = 0;
    std::int64_t listingLine = 0;
};

struct MacroBody {
    std::string file;    // as shown
    std::string folder;  // where its INCLUDEs look first
    std::vector<BodyLine> lines;
};

struct MacroDefinition {
    std::string name;                     // as written
    std::vector<std::string> parameters;  // canonical
    std::shared_ptr<const MacroBody> body;
    std::uint64_t physicalLine = 0;  // of the MACRO line
    std::int64_t listingLine = 0;
};

// The macros of a pass, defined in line order; the names defined in any
// pass so far are kept, so that a call above its definition is told apart
// from a word that is no macro at all.
class MacroTable {
public:
    void beginPass() { macros_.clear(); }
    // Replaces a macro of that name from here on.
    void define(MacroDefinition definition);
    const MacroDefinition* find(std::string_view canonical) const;
    bool definedInSomePass(std::string_view canonical) const { return everDefined_.contains(std::string(canonical)); }

private:
    std::unordered_map<std::string, MacroDefinition> macros_;
    std::unordered_set<std::string> everDefined_;
};

// A name and the text that replaces it; names canonical.
using Binding = std::pair<std::string, std::string>;

// The line with each bound name that stands as a whole name outside quotes
// replaced, & dropped where it joins a bound name to its neighbours, inside
// quotes only names joined by &, and a ;; comment left out.
std::string substituteLine(std::string_view line, const std::vector<Binding>& bindings);

// An argument as written in a call or an IRP list: the text inside < >, or
// as written (quotes kept). A %expr argument is left to the caller.
std::string_view argumentText(std::string_view written);

// A line of a body being recorded, depth the bodies open (1 or more): each
// statement that opens one (MACRO, REPT, IRP, IRPC) adds 1, each ENDM takes
// 1. The columns of the ENDM statement that closes the last one, if the line has it.
std::optional<ColumnRange> bodyEnd(std::string_view line, int& depth);

enum class ExpansionKind { Macro, Rept, Irp, Irpc };

// What an expansion goes through: rounds of the body, each with the
// parameters bound to its values.
struct ExpansionPlan {
    ExpansionKind kind = ExpansionKind::Macro;
    std::string name;  // the macro's, or the directive's
    std::vector<std::string> parameters;
    std::vector<std::string> arguments;  // a call's
    std::vector<std::string> items;      // IRP's
    std::string characters;              // IRPC's
    std::uint64_t repeats = 0;           // REPT's
};

class Expansion {
public:
    Expansion(std::shared_ptr<const MacroBody> body, ExpansionPlan plan);
    // The next line, replaced; false once every round is through (or after
    // exit). localCounter numbers the LOCAL names of the pass (??0001 on).
    bool next(std::string& line, std::uint32_t& localCounter);
    // The body line the last line came from (an empty one before the first).
    const BodyLine& bodyLine() const { return lineAt_ == 0 ? kNoLine : body_->lines[lineAt_ - 1]; }
    const MacroBody& body() const { return *body_; }
    const ExpansionPlan& plan() const { return plan_; }
    // EXITM: no more lines, nor rounds.
    void exit() { exited_ = true; }

private:
    static inline const BodyLine kNoLine{};
    std::uint64_t rounds() const;
    void startRound();
    void declareLocals(std::string_view line, std::uint32_t& localCounter);

    std::shared_ptr<const MacroBody> body_;
    ExpansionPlan plan_;
    std::uint64_t round_ = 0;
    std::size_t lineAt_ = 0;
    bool started_ = false;
    bool exited_ = false;
    std::vector<Binding> bindings_;
};

}  // namespace pellux::extended
