/*
 * Collects macro definitions, their calls and the opening lines of repeat bodies from the lines of
 * a pass. fileLine remembers between calls whether a body is open, so lines must arrive in source
 * order. Both it and calls add to the same list of facts through macroNamed.
 */
#include "lsp/macro_records.h"

#include <algorithm>

#include "extended/line_split.h"
#include "extended/macros.h"
#include "extended/words.h"

namespace pellux::lsp {

// The map holds indexes, since growing the vector moves its elements. For the same reason the
// returned reference is good only until the next macro is added.
MacroFacts& MacroRecords::macroNamed(const std::string& canonical) {
    const auto [entry, added] = rows_.try_emplace(canonical, macros_.size());
    if (added) macros_.push_back({.name = canonical, .definitions = {}, .parameters = {}, .calls = {}});
    return macros_[entry->second];
}

std::optional<MacroRecords::Opening> MacroRecords::fileLine(const FinishedLine& line, SourceLine at) {
    if (depth_ > 0) {
        // While a body is open its lines are searched only for its end, so definitions nested in
        // it are not recorded.
        if (!extended::bodyEnd(line.text, depth_) || depth_ > 0) return std::nullopt;
        depth_ = 0;
        if (repeats_) return opening_;
        return std::nullopt;
    }
    if (line.notAssembled) return std::nullopt;
    const std::vector<extended::Statement> statements = extended::splitLine(line.text);
    for (std::size_t index = 0; index < statements.size(); ++index) {
        const extended::Statement& statement = statements[index];
        const std::string word = extended::canonicalName(statement.keyword.text);
        const bool macro = word == "MACRO";
        if (!macro && word != "REPT" && word != "IRP" && word != "IRPC") continue;
        if (macro && !statement.label.text.empty()) {
            MacroFacts& facts = macroNamed(extended::canonicalName(statement.label.text));
            // Parameters come from the first definition; a later one adds only its line.
            if (facts.definitions.empty())
                for (const extended::Field& operand : statement.operands) facts.parameters.emplace_back(operand.text);
            facts.definitions.push_back(at);
        }
        // The statements behind it on the line begin the body.
        depth_ = 1;
        opening_ = {at, line.lineNumber};
        repeats_ = !macro;
        const std::string_view rest = std::string_view(line.text).substr(statement.columns.end);
        // A body may open and close on one line; its opening is then returned at once.
        if (extended::bodyEnd(rest, depth_) && depth_ == 0) return repeats_ ? std::optional(opening_) : std::nullopt;
        return std::nullopt;
    }
    return std::nullopt;
}

void MacroRecords::calls(const FinishedLine& line, SourceLine at) {
    // A call names the line of the definition it expands, above it.
    if (line.macroNameLength == 0 || line.macroDefinedOn <= 0 || line.macroDefinedOn >= line.lineNumber) return;
    if (line.macroNameAt + line.macroNameLength > line.text.size()) return;
    std::vector<SourceLine>& calls =
        macroNamed(extended::canonicalName(line.text.substr(line.macroNameAt, line.macroNameLength))).calls;
    // Several expansions of one body line share the same place, which is listed once.
    if (std::find(calls.begin(), calls.end(), at) == calls.end()) calls.push_back(at);
}

}  // namespace pellux::lsp
