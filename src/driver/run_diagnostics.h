#pragma once
// The diagnostics of pass 2 as the run's options ask for them: the errors
// to the listing, the console, standard error (--gnu-errors), the HTML
// page and the platform's own sink; the warnings to standard error, the
// page and the platform's sink; and where a field lies on the line.
#include <optional>
#include <string>
#include <string_view>

#include "core/diagnostic.h"
#include "driver/assembly_state.h"
#include "output/diagnostics.h"
#include "output/listing.h"

namespace pellux {

// A field of the current line as bytes of the line as read.
class SourceLineColumns final : public FieldColumns {
public:
    explicit SourceLineColumns(const AssemblyState& state) : state_(state) {}
    std::optional<ColumnRange> columnsOf(std::string_view field) const override;

private:
    const AssemblyState& state_;
};

class PassDiagnostics {
public:
    [[gnu::noinline]] PassDiagnostics(AssemblyState& state, Listing& listing);
    PassDiagnostics(const PassDiagnostics&) = delete;
    PassDiagnostics& operator=(const PassDiagnostics&) = delete;

    DiagnosticSink& errors() { return errors_; }
    // The fan-out, or the one sink that takes warnings (a warning on every
    // line then takes one call less).
    DiagnosticSink& warnings() { return warningSinks_ == 1 ? *onlyWarningSink_ : warnings_; }
    const FieldColumns& columns() const { return columns_; }
    // The source as opened, shown safely.
    std::string_view file() const { return file_; }

private:
    std::string file_;
    SourceLineColumns columns_;
    ListingErrors listing_;
    ConsoleErrors console_;
    std::optional<GnuErrorLines> standardError_;
    DiagnosticFanOut errors_;
    DiagnosticFanOut warnings_;
    int warningSinks_ = 0;
    DiagnosticSink* onlyWarningSink_ = nullptr;
};

}  // namespace pellux
