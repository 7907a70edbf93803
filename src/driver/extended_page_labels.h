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
    // A name defined on a listing line; a SET name keeps its first line.
    void defined(std::string_view name, std::int64_t line);
    // The rows of table (the names of symbols, as the summary keeps them).
    void giveRows(const extended::SymbolTable& symbols, const SymbolTable& table, HtmlListing& page);
    // The line text about to be listed: label and uses are views into it.
    void linkLine(std::string_view text, std::string_view label, const std::vector<std::string_view>& uses,
                  HtmlListing& page) const;

private:
    std::unordered_map<std::string, std::int64_t> definedOn_;
    std::unordered_map<std::string, std::size_t> rowOf_;
};

}  // namespace pellux
