#pragma once
// Where the run's errors and warnings become Diagnostic values.
#include <string_view>
#include <vector>

#include "lsp/analysis.h"

namespace pellux::lsp {

// The name the document is assembled under, as the lines of standard
// error begin with it.
inline constexpr std::string_view kDocumentSourceName = "prog.asm";

// Reads the run's standard error, "prog.asm:LINE: error: MESSAGE" and
// "prog.asm:LINE: warning: MESSAGE" a line, into diagnostics.
// This is the one place to switch to a DiagnosticSink of the run once the
// run reports its faults as values (with the column of the field).
std::vector<Diagnostic> diagnosticsFromReports(std::string_view standardError);

}  // namespace pellux::lsp
