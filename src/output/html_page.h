#pragma once
// The HTML page, one self-contained file: at the top the source name, the
// errors (and warnings) with links to their lines, the byte count and the
// memory map; then the listing's lines; then the symbol table in the order
// of the dump, each label with its value and the lines that use it; then
// the macros with the lines that call them. No script, and a
// Content-Security-Policy that allows none.
#include <cstdint>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "output/html_listing.h"
#include "symbols/symbol_table.h"

namespace pellux {

struct HtmlPageFacts {
    std::string sourceName;
    std::int32_t errorCount = 0;
    std::int32_t totalBytes = 0;
    // The warnings of the run when they were asked for, else null; their
    // lines are lines of the source file (TITLE and EJECT lines counted).
    const std::vector<LineMessage>* warnings = nullptr;
};

// Writes the page around the lines of the listing into page.
void writeHtmlPage(HtmlListing& listing, const SymbolTable& symbols, const HtmlPageFacts& facts, TextFile& page);

}  // namespace pellux
