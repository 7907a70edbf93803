#include "output/diagnostics.h"

#include <charconv>

#include "console/cp437.h"
#include "output/text_forms.h"

namespace pellux {

using namespace std::string_view_literals;

void GnuErrorLines::report(std::uint64_t line, std::string_view kind, std::string_view message) const {
    char number[24];
    const auto digits = std::to_chars(number, number + sizeof number, line).ptr;
    text_.assign(source);
    text_ += ':';
    text_.append(number, digits);
    text_ += ": "sv;
    text_ += kind;
    text_ += ": "sv;
    appendCp437AsUtf8(text_, message);
    write(text_);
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
