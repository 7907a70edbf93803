/*
 * Writes the paged listing through one TextFile while the page state sits in a ListingPage that
 * the caller owns. A statement line goes out in one formed write, then its longer byte lists
 * follow in groups. Counting goes through countLine, which starts a new page once the count
 * reaches the page length, so a header can fall between a statement and its continuation lines.
 * The first page gets its header the same way, since the count starts high.
 */
#include "output/listing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/numeric.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

// Column at which a text is centred on a listing line: (lineWidth - length)
// / 2 as a real number, rounded to the nearest integer with ties to even.
int centreColumn(int lineWidth, std::size_t length) {
    // Signed real arithmetic, so a text longer than the line gives a negative column instead of
    // wrapping. Width 80 and length 5 give 37.5 and column 38; length 7 gives 36.5 and column 36.
    double centre = (static_cast<double>(lineWidth) - static_cast<double>(length)) / 2.0;
    return static_cast<int>(std::nearbyint(centre));
}

std::string twoDigits(int a, int b, int c, char separator) {
    if (a >= 0 && b >= 0 && c >= 0) {
        const char text[8] = {static_cast<char>('0' + a % 100 / 10), static_cast<char>('0' + a % 10), separator,
                              static_cast<char>('0' + b % 100 / 10), static_cast<char>('0' + b % 10), separator,
                              static_cast<char>('0' + c % 100 / 10), static_cast<char>('0' + c % 10)};
        return std::string(text, 8);
    }
    // Only a negative part gets here. Each is at most three characters ("-99"), so the text fits
    // its 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", a % 100, separator, b % 100, separator, c % 100);
    return text;
}

// The bytes as "XX " each, in one write.
void writeBytes(TextFile& listing, const std::uint8_t* bytes, std::size_t count) {
    // Room for 20 bytes at three characters each, the largest group that listStatement passes; a
    // larger group there needs more room here.
    char text[3 * 20];
    char* p = text;
    for (std::size_t i = 0; i < count; ++i) {
        p = putHex2(p, bytes[i]);
        *p++ = ' ';
    }
    listing.writeText(std::string_view(text, static_cast<std::size_t>(p - text)));
}

}  // namespace

void Listing::writePageHeader() {
    TextFile& listing = file_;
    const Settings& settings = settings_;
    // Taken once, so that the date and the time on the two header lines belong to the same moment.
    std::tm now = now_();

    listing.writeText(sourceName_);
    listing.tabTo(centreColumn(settings.lineWidth, settings.title.size()));
    listing.writeText(settings.title);
    listing.tabTo(settings.lineWidth - 8);
    // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 125 shows as 25.
    listing.writeText(twoDigits(now.tm_mon + 1, now.tm_mday, now.tm_year % 100, '/'));
    listing.writeLineEnd();

    listing.writeText("Page:");
    listing.writeText(numberItem(page_.pageNumber));
    listing.tabTo(centreColumn(settings.lineWidth, settings.subtitle.size()));
    listing.writeText(settings.subtitle);
    listing.tabTo(settings.lineWidth - 8);
    listing.writeText(twoDigits(now.tm_hour, now.tm_min, now.tm_sec, ':'));
    listing.writeLineEnd();

    // The column heads at columns 1, 15 and 30, the line begun at column 1.
    listing.writeLine("LOC  OBJECT   LINE           SOURCE STATEMENTS", "");
    listing.writeLineEnd();

    // The header counts as four lines. With a page length of 58, the 54th count after it starts
    // the next page.
    page_.lineOnPage = 4;
    ++page_.pageNumber;
}

// The entry for other writers of the listing, such as the summary and the symbol dump, so that
// their lines fill the same page count.
void Listing::countListingLine() { countLine(); }

void Listing::startPage() {
    ListingPage& page = page_;
    if (page.firstPage) {
        page.firstPage = false;
    } else {
        file_.writeChar('\f');
        file_.writeLineEnd();
    }
    writePageHeader();
}

void Listing::listStatement(const FinishedLine& line) {
    TextFile& listing = file_;
    // TITLE and EJECT are not listed; an EJECT fills the page first.
    if (line.unlisted) {
        if (line.ejectsPage) {
            // countLine adds one before it compares, so this starts a page however few lines the
            // current one has.
            page_.lineOnPage = settings_.pageLength;
            countLine();
        }
        return;
    }
    // Other modes count as having no bytes, which also keeps them out of the continuation lines
    // below.
    const std::size_t byteCount = line.mode == ListingMode::AddressAndBytes ? line.bytes.size() : 0;
    const std::size_t firstBytes = std::min<std::size_t>(3, byteCount);
    const std::string_view shown(line.text.data(),
                                 std::min(line.text.size(), static_cast<std::size_t>(settings_.lineWidth - 20)));
    // Formed before the write, because putListingColumns only copies the field. Consecutive
    // numbers are counted up in place.
    page_.lineNumber.form(line.lineNumber);
    listing.writeLineFormed(14 + kLineNumberFieldSize + 2 + shown.size(), [&](char* p) {
        p = putListingColumns(p, line, page_.lineNumber);
        std::memcpy(p, shown.data(), shown.size());
        return p + shown.size();
    });
    std::size_t next = firstBytes;
    countLine();

    if (byteCount > 3) {
        // Four to six bytes need one more group of three. Longer lists go in groups of 20 with
        // line ends around them: 25 bytes show as 3, 20 and 2.
        const std::size_t groupSize = byteCount <= 6 ? 3 : 20;
        if (byteCount > 6) {
            listing.writeLineEnd();
            countLine();
        }
        // Continuation lines of groupSize bytes from byte 4 on; each starts
        // with countListingLine, which may put a page header before it.
        for (; next < byteCount; next += groupSize) {
            countLine();
            listing.tabTo(6);
            writeBytes(listing, line.bytes.data() + next, std::min(groupSize, byteCount - next));
        }
        listing.writeLineEnd();
        countLine();
        if (byteCount > 6) {
            listing.writeLineEnd();
            countLine();
        }
    }
}

}  // namespace pellux
