/*
 * Closes a run with its totals, the symbol dump and a last console message. Listing and console
 * share one text for the byte total, so the two agree.
 */
#include "output/run_summary.h"

#include "output/symbol_dump.h"
#include "output/text_forms.h"

namespace pellux {

void writeSummary(Listing& listingPages, Console& console, const PassControl& run, const SymbolTable& table,
                  int lineWidth, bool quiet, std::size_t nameWidth) {
    TextFile& listing = listingPages.file();
    const std::int32_t errors = run.errorCount;
    const std::int32_t bytes = run.totalBytes;
    const std::string bytesText = numberItem(bytes) + "(" + hexDigitsOf(bytes) + "H) Bytes of object code generated";

    listing.writeLineEnd();
    // Counted like a statement line, so a page header may come between the totals.
    listingPages.countListingLine();
    listing.writeText(numberItem(errors) + "Error(s) detected.   " + bytesText);
    listing.writeLineEnd();
    listingPages.countListingLine();
    listing.writeLineEnd();

    if (!quiet) {
        console.writeLineEnd();
        console.tabTo(12);
        console.writeText(numberItem(errors) + "Error(s) detected");
        console.writeLineEnd();
        console.tabTo(12);
        console.writeText(bytesText);
        console.writeLineEnd();
    }

    // Outside the quiet test: a quiet run still gets the dump in its listing and the beep.
    dumpSymbolTable(listingPages, table, lineWidth, nameWidth);
    console.beep();
}

void announceCompletion(Console& console) {
    console.tabTo(12);
    console.writeText("Assembly completed!");
    console.writeLineEnd();
    // Flushed here, so that the message does not wait in the console's buffer.
    console.flush();
}

}  // namespace pellux
