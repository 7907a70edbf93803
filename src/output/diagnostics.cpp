#include "output/diagnostics.h"

#include <algorithm>
#include <charconv>

#include "console/cp437.h"
#include "output/text_forms.h"

namespace pellux {

using namespace std::string_view_literals;

void GnuErrorLines::report(std::uint64_t line, std::string_view kind, std::string_view message) const {
    // "LINE: KIND: " is formed apart and appended at once.
    out_->append(head_);
    char middle[64];
    char* at = std::to_chars(middle, middle + 24, line).ptr;
    if (kind.size() <= 32) {
        *at++ = ':';
        *at++ = ' ';
        at = std::copy(kind.begin(), kind.end(), at);
        *at++ = ':';
        *at++ = ' ';
        out_->append(std::string_view(middle, static_cast<std::size_t>(at - middle)));
    } else {
        out_->append(std::string_view(middle, static_cast<std::size_t>(at - middle)));
        out_->append(": "sv);
        out_->append(kind);
        out_->append(": "sv);
    }
    appendCp437AsUtf8(*out_, message);
    out_->endLine();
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
