#include "output/diagnostics.h"

#include "console/cp437.h"
#include "output/text_forms.h"

namespace pellux {

void ListingFaults::reportError(std::string_view message) {
    line_.lineHasError = true;
    console_.beep();
    ++run_.errorCount;

    TextFile& listing = listing_.file();
    listing.writeText("****");
    listing.writeText(message);
    listing.writeText(" in");
    listing.writeText(numberItem(run_.lineNumber));
    listing.writeText(" below.");
    listing.writeLineEnd();

    console_.writeText("****");
    console_.writeText(message);
    console_.writeText(" in");
    console_.writeText(numberItem(run_.lineNumber));
    console_.writeLineEnd();

    if (gnuErrors_) {
        // The message may hold source bytes: shown as glyphs, never as controls.
        std::string report = gnuErrors_->source + ":" + std::to_string(run_.lineNumber) + ": error: ";
        appendCp437AsUtf8(report, message);
        gnuErrors_->write(report);
    }

    listing_.countListingLine();
}

}  // namespace pellux
