#pragma once
// What the lines of the pass that writes tell of the macros of the
// extended language: the MACRO lines that define them, the lines that
// call them, and the opening line of each REPT, IRP and IRPC body, whose
// expansion the editor shows there.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/finished_line.h"
#include "lsp/analysis.h"

namespace pellux::lsp {

class MacroRecords {
public:
    explicit MacroRecords(std::vector<MacroFacts>& macros) : macros_(macros) {}

    struct Opening {
        SourceLine at;
        std::int64_t listingLine = 0;
    };
    // A line of a file (not one an expansion made), at `at`. When it closes
    // a REPT, IRP or IRPC body, the line that opened it: its expansion
    // comes next.
    std::optional<Opening> fileLine(const FinishedLine& line, SourceLine at);
    // A line that calls a macro (a file's, or an expansion's made of the
    // body line at `at`).
    void calls(const FinishedLine& line, SourceLine at);

private:
    MacroFacts& macroNamed(const std::string& canonical);

    std::vector<MacroFacts>& macros_;
    std::unordered_map<std::string, std::size_t> rows_;
    // The body being read: bodies open, and its opening line and word.
    int depth_ = 0;
    Opening opening_;
    bool repeats_ = false;
};

}  // namespace pellux::lsp
