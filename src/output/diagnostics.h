#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/current_line.h"
#include "core/fault_reporter.h"
#include "core/pass_control.h"
#include "output/listing.h"

namespace pellux {

// Errors also on standard error as "SOURCE:LINE: error: MESSAGE".
struct GnuErrorLines {
    std::string source;
    std::function<void(const std::string&)> write;
};

// Pass 2: a fault marks the line, counts the error and shows it at once in
// the listing (above the statement) and on the console, and with
// gnuErrors on standard error too.
class ListingFaults final : public FaultReporter {
public:
    ListingFaults(CurrentLine& line, PassControl& run, Listing& listing, Console& console,
                  const GnuErrorLines* gnuErrors)
        : line_(line), run_(run), listing_(listing), console_(console), gnuErrors_(gnuErrors) {}
    bool showsFaults() const override { return true; }
    void reportError(std::string_view message) override;

private:
    CurrentLine& line_;
    PassControl& run_;
    Listing& listing_;
    Console& console_;
    const GnuErrorLines* gnuErrors_;
};

}  // namespace pellux
