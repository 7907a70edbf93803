#include "output/diagnostics.h"

#include <algorithm>
#include <charconv>

#include "console/cp437.h"
#include "output/text_forms.h"

namespace pellux {

using namespace std::string_view_literals;

void GnuErrorLines::report(std::uint64_t line, std::string_view kind, std::string_view message) const {
    // "LINE: KIND: " is formed apart and appended at once.
    text_.erase(head_);
    char middle[64];
    char* at = std::to_chars(middle, middle + 24, line).ptr;
    if (kind.size() <= 32) {
        *at++ = ':';
        *at++ = ' ';
        at = std::copy(kind.begin(), kind.end(), at);
        *at++ = ':';
        *at++ = ' ';
        text_.append(middle, at);
    } else {
        text_.append(middle, at);
        text_ += ": "sv;
        text_ += kind;
        text_ += ": "sv;
    }
    appendCp437AsUtf8(text_, message);
    write_(text_);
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
