/*
 * Wires up where pass 2 sends its errors and warnings, and finds the byte columns of a field in
 * the line as read. The sinks are chosen once, in the constructor, from the options and the
 * outputs that exist by then. Columns are instead worked out at each call from the line the state
 * holds at that moment.
 */
#include "driver/run_diagnostics.h"

#include <functional>

#include "console/display_name.h"

namespace pellux {

std::optional<ColumnRange> SourceLineColumns::columnsOf(std::string_view field) const {
    const std::string& text = state_.line.sourceLine;
    // std::less_equal gives an order even for pointers into unrelated objects, where a plain <=
    // promises none. A field that is a copy of the text, not a view into sourceLine, gets no
    // columns.
    const std::less_equal<const char*> notAfter;
    if (field.empty() || !state_.files.sourceFile || !notAfter(text.data(), field.data()) ||
        !notAfter(field.data() + field.size(), text.data() + text.size()))
        return std::nullopt;
    const auto first = static_cast<std::size_t>(field.data() - text.data());
    std::size_t rawFirst = 0;
    std::size_t rawEnd = 0;
    if (!state_.files.sourceFile->rawColumns(first, first + field.size(), rawFirst, rawEnd)) return std::nullopt;
    return ColumnRange{static_cast<std::uint32_t>(rawFirst), static_cast<std::uint32_t>(rawEnd)};
}

PassDiagnostics::PassDiagnostics(AssemblyState& state, Listing& listing)
    : file_(displayName(state.files.sourcePath)), columns_(state), listing_(listing), console_(state.console()) {
    const bool warnings = state.warnings != nullptr;
    // A quiet run gives each error once, on standard error, as --gnu-errors
    // writes it, and nothing on the console.
    const bool errorsToStandardError = state.options.gnuErrors || state.options.quiet;
    if (errorsToStandardError || warnings)
        standardError_.emplace(file_, state.platform.standardError, errorsToStandardError, warnings);
    DiagnosticSink* const page = state.files.htmlListing.get();
    errors_.add(&listing_);
    if (!state.options.quiet) errors_.add(&console_);
    if (errorsToStandardError) errors_.add(&*standardError_);
    errors_.add(page);
    errors_.add(state.platform.diagnostics);
    for (DiagnosticSink* sink : {standardError_ ? static_cast<DiagnosticSink*>(&*standardError_) : nullptr, page,
                                 state.platform.diagnostics}) {
        if (!sink) continue;
        warnings_.add(sink);
        // With several sinks this ends as the last one, so it stands for all of them only while
        // warningSinks_ is 1.
        onlyWarningSink_ = sink;
        ++warningSinks_;
    }
}

}  // namespace pellux
