/*
 * Ties a name's defining line, its row in the classic table and its places in a line's text
 * together for the HTML page. Both maps are keyed by the canonical name, so spellings that share
 * one meet. A pass fills the first map, giveRows joins it with the tables before the writing pass,
 * and linkLine then reads only the rows and the labels kept from the latest lineDefines.
 */
#include "driver/extended_page_labels.h"

#include "core/view_offset.h"
#include "extended/words.h"

namespace pellux {

void ExtendedPageLabels::lineDefines(const std::vector<std::string_view>& labels, std::int64_t line) {
    for (std::string_view name : labels) definedOn_.try_emplace(extended::canonicalName(name), line);
    lineLabels_ = labels;
}

void ExtendedPageLabels::giveRows(const extended::SymbolTable& symbols, const SymbolTable& table, HtmlListing& page) {
    rowOf_.clear();
    for (int row = 1; row <= table.symbolCount; ++row) {
        const std::string& name = table.symbolNames[static_cast<std::size_t>(row)];
        std::string canonical = extended::canonicalName(name);
        const auto line = definedOn_.find(canonical);
        const extended::Symbol* symbol = symbols.find(name);
        if (line == definedOn_.end() || !symbol) continue;
        page.takeLabelRow(static_cast<std::size_t>(row), line->second, symbol->kind != extended::SymbolKind::Label);
        rowOf_.emplace(std::move(canonical), static_cast<std::size_t>(row));
    }
}

void ExtendedPageLabels::linkLine(std::string_view text, const std::vector<std::string_view>& uses,
                                  HtmlListing& page) const {
    // Without rows there is nothing to link to: giveRows was not called, or matched no name.
    if (rowOf_.empty()) return;
    std::size_t offset = 0;
    for (std::string_view label : lineLabels_)
        if (offsetIn(text, label, offset))
            if (const auto row = rowOf_.find(extended::canonicalName(label)); row != rowOf_.end())
                page.labelDefinedAt(row->second, offset, label.size());
    for (std::string_view use : uses)
        if (offsetIn(text, use, offset))
            if (const auto row = rowOf_.find(extended::canonicalName(use)); row != rowOf_.end())
                page.labelUsedAt(row->second, offset, use.size());
}

}  // namespace pellux
