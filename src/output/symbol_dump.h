#pragma once
#include "output/listing.h"
#include "symbols/symbol_table.h"

namespace pellux {

// Sorts the table by name and lists it in columns of 15 characters.
void dumpSymbolTable(Listing& listing, SymbolTable& table, int lineWidth);

}  // namespace pellux
