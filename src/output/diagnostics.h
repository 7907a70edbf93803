#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_sink.h"
#include "core/current_line.h"
#include "core/fault_reporter.h"
#include "core/pass_control.h"
#include "output/html_listing.h"
#include "output/listing.h"

namespace pellux {

// Reports for editors and build logs, one line each on standard error:
// "SOURCE:LINE: KIND: MESSAGE". SOURCE is the file as opened and LINE the
// line's number in that file (every line read counts, TITLE and EJECT
// lines too), so an editor lands on the line; the listing keeps its own
// numbering.
class GnuErrorLines {
public:
    GnuErrorLines(const std::string& sourceName, LineSink& out) : out_(&out), head_(sourceName + ':') {}

    // The message may hold source bytes: they are shown as glyphs.
    void report(std::uint64_t line, std::string_view kind, std::string_view message) const;

private:
    LineSink* out_;
    // "SOURCE:", formed once.
    std::string head_;
};

// Pass 2: a fault marks the line, counts the error and shows it at once in
// the listing (above the statement) and on the console, and with
// gnuErrors on standard error too, and on the HTML page when one is made.
class ListingFaults final : public FaultReporter {
public:
    ListingFaults(CurrentLine& line, PassControl& run, Listing& listing, Console& console,
                  const GnuErrorLines* gnuErrors, HtmlListing* page = nullptr)
        : line_(line), run_(run), listing_(listing), console_(console), gnuErrors_(gnuErrors), page_(page) {}
    bool showsFaults() const override { return true; }
    void reportError(std::string_view message) override;

private:
    CurrentLine& line_;
    PassControl& run_;
    Listing& listing_;
    Console& console_;
    const GnuErrorLines* gnuErrors_;
    HtmlListing* page_;
};

}  // namespace pellux
