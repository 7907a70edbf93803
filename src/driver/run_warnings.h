#pragma once
// The warnings of a run, with the warnings on: the warnings given, what
// the statements note across the passes, and which line put bytes at each
// address of the HEX file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/finished_line.h"
#include "encoding/statement_warnings.h"
#include "files/text_files.h"
#include "output/object_file.h"
#include "output/warning_lines.h"

namespace pellux {

// A byte warning's message as last formed, and where its numbers end in
// it. Where each line puts its bytes a little further on, the next
// message differs only in the last two digits of each number: it is this
// text with those digits moved on, copied whole.
struct KeptByteMessage {
    static constexpr std::size_t kRoom = 160;
    // A number whose digits but the last two read base: it reads any value
    // from base to base + span - 1 (span the radix squared) with those two
    // digits changed.
    struct Number {
        std::uint64_t base = 0;
        std::uint64_t span = 0;
        std::size_t lastDigit = 0;
    };
    std::array<char, kRoom> text{};
    // 0 while none is kept.
    std::size_t length = 0;
    std::array<Number, 2> numbers{};
    std::size_t numberCount = 0;
    // Which of the texts of its warning this is.
    int kind = 0;
    // Where the message names a line, for the related location.
    std::size_t namedAt = 0;
    std::size_t namedLength = 0;
};

struct RunWarnings {
    WarningLines lines;
    StatementWarnings statements;
    // The line whose bytes each address of the HEX file holds; 0 for none.
    std::vector<std::uint64_t> byteOwners;
    // The lines of pass 2 that take no number (TITLE, EJECT), in order.
    std::vector<std::uint64_t> unnumbered;
    // The two byte warnings as last given.
    KeptByteMessage overwriteMessage;
    KeptByteMessage pastSpaceMessage;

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
