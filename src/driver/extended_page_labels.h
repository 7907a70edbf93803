#pragma once
// The labels of an extended run on the HTML page, linked as a classic
// run's are: the line defining each name, noted in every pass; before the
// writing pass, the rows of the table with those lines (the pass settled,
// so it defines each name where the pass before did); then on each line
// written, its definition and its uses.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "extended/symbol_table.h"
#include "output/html_listing.h"
#include "symbols/symbol_table.h"

namespace pellux {

class ExtendedPageLabels {
public:
    void beginPass() { definedOn_.clear(); }
    // The names the statements of a listing line define (views into its
    // text); a SET name keeps its first line.
    void lineDefines(const std::vector<std::string_view>& labels, std::int64_t line);
    // The rows of table (the names of symbols, as the summary keeps them).
    void giveRows(const extended::SymbolTable& symbols, const SymbolTable& table, HtmlListing& page);
    // The line text about to be listed, with the uses on it (views into
    // it) and the names it defines.
    void linkLine(std::string_view text, const std::vector<std::string_view>& uses, HtmlListing& page) const;

private:
    std::unordered_map<std::string, std::int64_t> definedOn_;
    std::unordered_map<std::string, std::size_t> rowOf_;
    std::vector<std::string_view> lineLabels_;
};

}  // namespace pellux
