#pragma once
// Where the run's errors and warnings become the editor's diagnostics.
#include <functional>
#include <optional>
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
// fileOf gives the file of the analysis that a name the run shows stands
// for; without it every line is the document's. callOf gives the line of
// the call whose expansion made the line of a diagnostic, none for a line
// of a file: the diagnostic goes there, its own line related.
class DiagnosticsBridge final : public pellux::DiagnosticSink {
public:
    using FileOf = std::function<std::size_t(std::string_view shownName)>;
    using CallOf = std::function<std::optional<SourceLine>(const pellux::Diagnostic&)>;
    explicit DiagnosticsBridge(std::vector<Diagnostic>& kept, FileOf fileOf = {}, CallOf callOf = {})
        : kept_(kept), fileOf_(std::move(fileOf)), callOf_(std::move(callOf)) {}
    void report(const pellux::Diagnostic& diagnostic) override;

private:
    std::size_t fileOf(std::string_view shownName) const { return fileOf_ ? fileOf_(shownName) : 0; }

    std::vector<Diagnostic>& kept_;
    FileOf fileOf_;
    CallOf callOf_;
};

// The name a warning's cause goes by in the editor ("forward-reference").
std::string_view warningCode(WarningCause cause);

}  // namespace pellux::lsp
