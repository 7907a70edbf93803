#pragma once
// The warnings of a run, with the warnings on: the warnings given, what
// the statements note across the passes, and which line put bytes at each
// address of the HEX file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/finished_line.h"
#include "encoding/statement_warnings.h"
#include "files/text_files.h"
#include "output/object_file.h"
#include "output/warning_lines.h"

namespace pellux {

struct RunWarnings {
    WarningLines lines;
    StatementWarnings statements;
    // The line whose bytes each address of the HEX file holds; 0 for none.
    std::vector<std::uint64_t> byteOwners;
    // The lines of pass 2 that take no number (TITLE, EJECT), in order.
    std::vector<std::uint64_t> unnumbered;

    // The listing's number of a line of the source file read in pass 2.
    std::int64_t listingLineOf(std::uint64_t physicalLine) const;
};

// Pass 2, after a line went to the HEX file: bytes over bytes of an
// earlier line, and code, data or storage past 0FFFFH. Hot, though only
// a cold function calls it: it runs for every line, so it is built for
// speed, not size.
[[gnu::hot]] [[gnu::noinline]] void warnAboutLineBytes(RunWarnings& warnings, const FinishedLine& line,
                                                       const HexRecordState& record);
// After an END of pass 2, for each line behind it read as the passes read
// them (further: how many lines behind END): true when the line holds a
// statement, which neither pass reads, and the warning has been given.
[[gnu::cold]] bool warnAboutStatementAfterEnd(RunWarnings& warnings, const std::string& line, std::uint64_t further);

}  // namespace pellux
