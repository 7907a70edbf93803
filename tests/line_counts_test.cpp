// Line numbers and counts past 2^31 lines: a run is started near the limit
// (the counters set after the first line of pass 2) and the next lines must
// show the numbers that follow, in the listing, the error lines and the
// --gnu-errors reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "lines_to.h"
#include "driver/startup.h"
#include "run_in_memory.h"

namespace {

using pellux::testing::StringSink;

TEST(LineCounts, GoOnPastTwoToTheThirtyOne) {
    pellux::MemoryFileSystem files;
    files.files["t.asm"] = "        NOP\r\n        FOO\r\n        NOP\r\n        END\r\n";
    StringSink consoleText;
    pellux::BatchConsole console(consoleText, nullptr);
    std::string standardError;
    pellux::testing::LinesTo errorLines{[&](const std::string& line) { standardError += line + "\n"; }};
    pellux::Platform platform{console, files, errorLines, pellux::testing::fixedListingTime};
    pellux::RunOptions options;
    options.gnuErrors = true;
    pellux::AssemblyState state(platform, options);
    constexpr std::int64_t kLast32 = std::numeric_limits<std::int32_t>::max();
    pellux::runAssembler({"t"}, state, [&state](const pellux::AssemblyState& seen) {
        if (seen.run.pass == 2 && seen.run.lineNumber == 1) {
            state.run.lineNumber = kLast32;
            state.run.physicalLine = std::uint64_t{1} << 32;
        }
    });
    console.flush();
    EXPECT_EQ(state.run.errorCount, 1);
    const std::string& listing = files.files["t.lst"];
    EXPECT_NE(listing.find("****Syntax Error: FOO unknown op-code in 2147483648  below.\r\n"
                           "              %2147483648          FOO\r\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("%2147483650          END"), std::string::npos) << listing;
    EXPECT_EQ(standardError, "t.asm:4294967297: error: Syntax Error: FOO unknown op-code\n");
    EXPECT_NE(consoleText.text.find("in 2147483648 \n"), std::string::npos) << consoleText.text;
}

}  // namespace
