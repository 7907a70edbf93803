// Rules of the run that the golden files do not show on their own: counters
// past 16 bits, one opening of the source for both passes, the listing date.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lines_to.h"
#include "run_in_memory.h"
#include "tmux_session.h"

using pellux::testing::MemoryRun;

namespace {

TEST(Counters, LineNumbersAndByteTotalsGoPast16Bits) {
    std::string source;
    for (int i = 0; i < 40000; ++i) source += " NOP\r\n";
    MemoryRun run = MemoryRun::assemble(source + " FOO\r\n END\r\n");
    EXPECT_NE(run.listing().find("****Syntax Error: FOO unknown op-code in 40001  below.\r\n"), std::string::npos);
    EXPECT_NE(run.listing().find("%40000   NOP\r\n"), std::string::npos);
    EXPECT_NE(run.listing().find(" 1 Error(s) detected.    40000 (9C40H) Bytes of object code generated"),
              std::string::npos);
}

TEST(Counters, ReservedBytesBeyond16BitsAreCountedInFull) {
    // The negative count takes one byte back: 100000 - 1 = 99999, or 1869FH. A total kept in 16
    // bits would show 34463 (869FH).
    MemoryRun run = MemoryRun::assemble(" DS 100000\r\n DS 0-1\r\n END\r\n");
    EXPECT_NE(run.consoleText.text.find(" 99999 (1869FH) Bytes of object code generated"), std::string::npos)
        << run.consoleText.text;
}

// Counts how often the source is opened.
class CountingFileSystem : public pellux::MemoryFileSystem {
public:
    int opens = 0;
    // Counts the call, then lets the base class serve the text from memory, so the run itself is
    // unchanged.
    pellux::OpenedSource openForReading(const std::string& name) override {
        ++opens;
        return MemoryFileSystem::openForReading(name);
    }
};

TEST(SecondPass, ReadsTheSameOpenFileAgain) {
    CountingFileSystem files;
    files.files["prog.asm"] = " NOP\r\n END\r\n";
    pellux::testing::StringSink out;
    pellux::BatchConsole console(out, nullptr);
    pellux::testing::LinesTo errorLines{[](const std::string&) {}};
    // The platform is put together by hand so that the run opens its source through the counting
    // file system.
    pellux::Platform platform{console, files, errorLines, pellux::testing::fixedListingTime};
    EXPECT_EQ(pellux::runAssembler({"prog"}, pellux::RunOptions{}, platform).exitStatus, 0);
    EXPECT_EQ(files.opens, 1);
    EXPECT_NE(files.files["prog.lst"].find("0000 00          1   NOP"), std::string::npos);
}

// The epoch second 1000000000 is 01:46:40 on 9 September 2001 in UTC. In Tokyo it is 10:46:40 on
// the same day, so only the time on the second line shows that TZ was ignored.
TEST(ListingDate, ComesFromSourceDateEpochInUtc) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pellux-date-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "prog.asm") << " NOP\r\n END\r\n";
    // The program's own output is discarded, so the command prints just the exit status.
    const std::string command = "cd " + pellux::testing::shellQuoted(dir.string()) +
                                " && TZ=Asia/Tokyo SOURCE_DATE_EPOCH=1000000000 " +
                                pellux::testing::shellQuoted(PELLUX_BINARY) + " prog > /dev/null; echo $?";
    EXPECT_EQ(pellux::testing::runCommand(command), "0\n");
    std::ifstream listing(dir / "prog.lst", std::ios::binary);
    std::string first, second;
    std::getline(listing, first);
    std::getline(listing, second);
    // std::getline removes the line feed only, so the carriage return is still at the end of the
    // expected text.
    EXPECT_EQ(first.substr(70), "09/09/01\r");
    EXPECT_EQ(second.substr(70), "01:46:40\r");
    fs::remove_all(dir);
}

}  // namespace
