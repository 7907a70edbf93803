#include "lsp/diagnostics_bridge.h"

#include <charconv>
#include <string>

namespace pellux::lsp {

// Crude by design: the reports are parsed back from their text, as
// --gnu-errors writes it; the sink of the run will hand them over whole.
std::vector<Diagnostic> diagnosticsFromReports(std::string_view standardError) {
    std::vector<Diagnostic> diagnostics;
    const std::string head = std::string(kDocumentSourceName) + ':';
    while (!standardError.empty()) {
        const std::size_t end = standardError.find('\n');
        std::string_view line = standardError.substr(0, end);
        standardError = end == std::string_view::npos ? std::string_view() : standardError.substr(end + 1);
        if (!line.starts_with(head)) continue;
        line.remove_prefix(head.size());
        Diagnostic diagnostic;
        const auto [digitsEnd, failure] =
            std::from_chars(line.data(), line.data() + line.size(), diagnostic.physicalLine);
        if (failure != std::errc()) continue;
        line.remove_prefix(static_cast<std::size_t>(digitsEnd - line.data()));
        if (line.starts_with(": error: ")) {
            line.remove_prefix(9);
            diagnostic.severity = Severity::Error;
        } else if (line.starts_with(": warning: ")) {
            line.remove_prefix(11);
            diagnostic.severity = Severity::Warning;
        } else {
            continue;
        }
        diagnostic.message = std::string(line);
        diagnostics.push_back(std::move(diagnostic));
    }
    return diagnostics;
}

}  // namespace pellux::lsp
