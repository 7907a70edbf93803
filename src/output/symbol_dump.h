#pragma once
#include <vector>

#include "output/listing.h"
#include "symbols/symbol_table.h"

namespace pellux {

// The rows 1 to symbolCount of the table in the order of the dump: sorted
// by name with the dump's Shell sort.
std::vector<int> dumpOrder(const SymbolTable& table);
// Lists the table sorted by name in columns of 15 characters, each name
// cut to nameWidth (the extended language lists names in full: wider
// columns); the table itself stays as it is.
void dumpSymbolTable(Listing& listing, const SymbolTable& table, int lineWidth, std::size_t nameWidth = 6);

}  // namespace pellux
