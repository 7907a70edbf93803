#pragma once
// The paged listing: page headers, statement lines with their continuation
// lines, and the count of lines on the page.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "core/finished_line.h"
#include "core/settings.h"
#include "files/text_files.h"
#include "output/listing_columns.h"
#include "output/text_forms.h"

namespace pellux {

struct ListingPage {
    int lineOnPage = 58;
    bool firstPage = true;
    std::int64_t pageNumber = 1;
    LineNumberField lineNumber;
};

// Where the listing writes and what its headers show.
class Listing {
public:
    // now gives the date and time of each page header.
    Listing(TextFile& file, ListingPage& page, const Settings& settings, const std::string& sourceName,
            const std::function<std::tm()>& now)
        : file_(file), page_(page), settings_(settings), sourceName_(sourceName), now_(now) {}

    TextFile& file() { return file_; }
    // Lists a line of pass 2 (address or value, bytes, line number, source
    // text, continuation lines). An EJECT line starts a new page instead.
    void listStatement(const FinishedLine& line);
    // Accounts for one listing line; starts a new page when the page is full.
    void countListingLine();
    // Once a page: a call even where a caller inlines listStatement.
    [[gnu::noinline]] void writePageHeader();

private:
    // countListingLine as listStatement takes it in, the page's start a call.
    void countLine() {
        if (++page_.lineOnPage < settings_.pageLength) return;
        startPage();
    }
    // The form feed that ends the page before (none before the first), then the header.
    [[gnu::noinline]] void startPage();
    TextFile& file_;
    ListingPage& page_;
    const Settings& settings_;
    const std::string& sourceName_;
    const std::function<std::tm()>& now_;
};

}  // namespace pellux
