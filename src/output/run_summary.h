#pragma once
#include <cstddef>

#include "console/console.h"
#include "core/pass_control.h"
#include "output/listing.h"
#include "symbols/symbol_table.h"

namespace pellux {

// The totals on the listing and (unless quiet) the console, then the symbol
// table dump.
void writeSummary(Listing& listing, Console& console, const PassControl& run, const SymbolTable& table, int lineWidth,
                  bool quiet = false, std::size_t nameWidth = 6);
// The last console line of a completed run, once the files are closed.
void announceCompletion(Console& console);

}  // namespace pellux
