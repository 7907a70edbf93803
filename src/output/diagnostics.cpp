#include "output/diagnostics.h"

#include "console/cp437.h"
#include "output/text_forms.h"

namespace pellux {

void GnuErrorLines::report(std::uint64_t line, std::string_view kind, std::string_view message) const {
    std::string text = source + ":" + std::to_string(line) + ": ";
    text += kind;
    text += ": ";
    appendCp437AsUtf8(text, message);
    write(text);
}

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

    if (gnuErrors_) gnuErrors_->report(run_.physicalLine, "error", message);
    if (page_) page_->errorReported(message);

    listing_.countListingLine();
}

}  // namespace pellux
