#pragma once
// Where the run's errors and warnings become the editor's diagnostics.
#include <string_view>
#include <vector>

#include "core/diagnostic.h"
#include "lsp/analysis.h"

namespace pellux::lsp {

// The name the document is assembled under.
inline constexpr std::string_view kDocumentSourceName = "prog.asm";

// The sink of the run (Platform::diagnostics): each error and warning is
// copied, its texts as UTF-8 glyphs, since the values it is handed live
// only for the call.
class DiagnosticsBridge final : public pellux::DiagnosticSink {
public:
    explicit DiagnosticsBridge(std::vector<Diagnostic>& kept) : kept_(kept) {}
    void report(const pellux::Diagnostic& diagnostic) override;

private:
    std::vector<Diagnostic>& kept_;
};

// The name a warning's cause goes by in the editor ("forward-reference").
std::string_view warningCode(WarningCause cause);

}  // namespace pellux::lsp
