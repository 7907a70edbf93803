#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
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
    GnuErrorLines(const std::string& sourceName, std::function<void(const std::string&)> writeLine)
        : write_(std::move(writeLine)), text_(sourceName + ':'), head_(text_.size()) {}

    // The message may hold source bytes: they are shown as glyphs.
    void report(std::uint64_t line, std::string_view kind, std::string_view message) const;

private:
    std::function<void(const std::string&)> write_;
    // The line being formed, kept so that a run with a report on every
    // line does not allocate for each; its first head_ bytes, "SOURCE:",
    // stay from one report to the next.
    mutable std::string text_;
    std::size_t head_;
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
