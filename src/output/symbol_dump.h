#pragma once
#include "output/listing.h"
#include "symbols/symbol_table.h"

namespace pellux {

// Lists the table sorted by name in columns of 15 characters; the table
// itself stays as it is.
void dumpSymbolTable(Listing& listing, const SymbolTable& table, int lineWidth);

}  // namespace pellux
