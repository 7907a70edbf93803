// Screen mode in a real terminal (tmux, 80x25): the banner and names, the
// scrolling rows, the status row, the Esc abort and the missing-source alert,
// and a terminal in its normal state afterwards.
//
// Keys meant for a running pass are sent while the pass is held: in pass 1
// by a cross-reference file that is a FIFO the test opens late (line 1's
// "$CREF" waits in its open), in pass 2 by a listing that is a FIFO the
// test stops reading (see OutputFifo). pellux looks at the
// keyboard before each line, so a key that waits on the terminal is seen at
// the first line after the test lets the pass go on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "hardening_child.h"
#include "process_probe.h"
#include "tmux_session.h"

namespace fs = std::filesystem;
using pellux::testing::OutputFifo;
using pellux::testing::processIn;
using pellux::testing::processState;
using pellux::testing::readWholeFile;
using pellux::testing::runCommand;
using pellux::testing::shellQuoted;
using pellux::testing::TmuxSession;

namespace {

class ScreenMode : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        dir_ = fs::temp_directory_path() / ("pellux-screen-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void writeSource(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string pellux(const std::string& arguments) const {
        return "SOURCE_DATE_EPOCH=0 " + shellQuoted(PELLUX_BINARY) + " " + arguments;
    }
    // A source whose listing is far longer than the pipe of an OutputFifo
    // and pellux's 64 KB buffer together.
    void writeLongSource(const fs::path& path) {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 20000; ++i) out << "        MVI     A,1     ; filler\r\n";
        out << "        END\r\n";
    }
    bool showsTerminalInNormalState(const TmuxSession& session) const {
        return session.display("#{cursor_flag} #{scroll_region_upper} #{scroll_region_lower}") == "1 0 24";
    }

    // The run waits for a key: it is there, asleep, with every key typed
    // so far taken. A run that went on to its end would be gone.
    bool waitsForAKey(const TmuxSession& session) const {
        return TmuxSession::waitUntil([&] {
            const pid_t pid = processIn(dir_, "pellux");
            return pid > 0 && session.unreadInput() == 0 && processState(pid) == 'S';
        });
    }

    fs::path dir_;
};

const std::string kFaults = "        MOV     A,5\r\n        END\r\n";

TEST_F(ScreenMode, ShowsBannerNamesStatusAndSummary) {
    writeSource("prog.asm", "        ORG     100H\r\n        NOP\r\n        END\r\n");
    TmuxSession session(dir_, pellux("prog"));
    ASSERT_EQ(session.waitForExit(), 0);
    const auto rows = session.screen();
    EXPECT_EQ(rows[0].find("           ╔═"), 0u) << rows[0];
    EXPECT_NE(rows[0].find("═╗"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[1].find("           ║           8080/8085 Assembler version 2.0"), 0u) << rows[1];
    EXPECT_EQ(rows[3].find("           ║            Cross-Assembler for the IBM PC"), 0u) << rows[3];
    EXPECT_EQ(rows[11].find("           ╚═"), 0u) << rows[11];
    EXPECT_EQ(rows[12], "");
    EXPECT_EQ(rows[13], "           Name of the listing file is *PROG.LST*");
    EXPECT_EQ(rows[14], "           Name of the object file is *PROG.HEX*");
    EXPECT_EQ(rows[15], "           Name of cross-ref file is *PROG.CRF* (if selected)");
    EXPECT_EQ(rows[17], "            0 Error(s) detected");
    EXPECT_EQ(rows[18], "            1 (1H) Bytes of object code generated");
    EXPECT_EQ(rows[19], "           Assembly completed!");
    EXPECT_EQ(rows[24], "Errors: 0      <<Esc aborts>>     Pass TWO in progress.     Line: 3 of 3");

    const auto coloured = session.screen(true);
    EXPECT_NE(coloured[24].find("\x1b[93m"), std::string::npos) << coloured[24];
    EXPECT_NE(coloured[24].find("\x1b[40m"), std::string::npos) << coloured[24];
    EXPECT_NE(coloured[0].find("\x1b[44m"), std::string::npos) << coloured[0];
}

TEST_F(ScreenMode, ErrorLinesScrollInsideTheUpperRowsOnly) {
    std::string source = "        ORG     100H\r\n";
    for (int i = 0; i < 8; ++i) source += "        FOO\r\n        NOP\r\n";
    writeSource("prog.asm", source + "        END\r\n");
    TmuxSession session(dir_, pellux("prog"));
    ASSERT_EQ(session.waitForExit(), 1);
    const auto rows = session.screen();
    // 16 error and echo lines push the banner out of rows 1 to 24; the
    // cursor waits on row 24 below the last line.
    EXPECT_EQ(rows[0], "           Name of the listing file is *PROG.LST*");
    EXPECT_EQ(rows[17], "****Syntax Error: FOO unknown op-code in 16");
    EXPECT_EQ(rows[18], "        FOO");
    EXPECT_EQ(rows[22], "           Assembly completed!");
    EXPECT_EQ(rows[23], "");
    EXPECT_EQ(rows[24].find("Errors: 8      <<Esc aborts>>     Pass TWO in progress."), 0u) << rows[24];
}

// Numbers of five and more digits stay whole: the line item moves left.
TEST_F(ScreenMode, StatusRowShowsBigNumbersWhole) {
    std::string source;
    for (int i = 0; i < 12344; ++i) source += "        NOP\r\n";
    writeSource("prog.asm", source + "        END\r\n");
    TmuxSession session(dir_, pellux("prog"));
    ASSERT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(session.screen()[24], "Errors: 0      <<Esc aborts>>     Pass TWO in progress.   Line: 12345 of 12345");
}

TEST_F(ScreenMode, NoColorDropsOnlyTheColours) {
    writeSource("prog.asm", "        NOP\r\n        END\r\n");
    TmuxSession session(dir_, "NO_COLOR=1 " + pellux("prog"));
    ASSERT_EQ(session.waitForExit(), 0);
    const auto rows = session.screen(true);
    EXPECT_NE(rows[24].find("Errors: 0"), std::string::npos) << rows[24];
    for (const std::string& row : rows) EXPECT_EQ(row.find("\x1b["), std::string::npos) << row;
}

TEST_F(ScreenMode, DumbTerminalGetsBatchText) {
    writeSource("prog.asm", "        NOP\r\n        END\r\n");
    TmuxSession session(dir_, "TERM=dumb " + pellux("prog"));
    ASSERT_EQ(session.waitForExit(), 0);
    const auto rows = session.screen();
    EXPECT_EQ(rows[0].find("           ╔"), 0u) << rows[0];
    for (const std::string& row : rows) EXPECT_EQ(row.find("Errors:"), std::string::npos) << row;
}

TEST_F(ScreenMode, LeavesTheTerminalInItsNormalState) {
    writeSource("prog.asm", kFaults);
    TmuxSession session(dir_, pellux("prog") + "; printf 'AFTER\\n'");
    ASSERT_NE(session.waitForExit(), -1);
    EXPECT_TRUE(showsTerminalInNormalState(session));
    for (const std::string& row : session.screen(true)) {
        if (row.find("AFTER") == std::string::npos) continue;
        EXPECT_EQ(row, "AFTER");  // no colour left behind
    }
}

TEST_F(ScreenMode, EscAbortsPass1AndLeavesOnlyTheEmptyListing) {
    writeSource("prog.asm", "$CREF   NOP\r\n        NOP\r\n        END\r\n");
    writeSource("prog.hex", ":00000001FF\r\n");  // an earlier run's
    ASSERT_EQ(mkfifo((dir_ / "prog.crf").c_str(), 0644), 0);
    TmuxSession session(dir_, pellux("prog"));
    // Line 1 then waits in the open of the cross-reference file.
    ASSERT_TRUE(session.waitForText("Name of cross-ref file is *PROG.CRF*"));
    session.sendKeys("Escape");
    const bool keyWaits =
        TmuxSession::waitUntil([&] { return session.unreadInput() > 0 || session.showsText("Press any key"); });
    // A reader lets pass 1 go on to the key.
    const int reader = open((dir_ / "prog.crf").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(keyWaits);
    ASSERT_TRUE(session.waitForText("Press any key to exit!"));
    EXPECT_TRUE(session.waitForText("Assembly aborted from keyboard!!."));
    EXPECT_TRUE(waitsForAKey(session)) << "must wait for a key";
    session.sendKeys("x");
    EXPECT_EQ(session.waitForExit(), 130);
    close(reader);
    EXPECT_TRUE(fs::exists(dir_ / "prog.lst"));
    EXPECT_EQ(fs::file_size(dir_ / "prog.lst"), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "prog.hex"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "prog.crf")) << "the FIFO was replaced";
    EXPECT_TRUE(showsTerminalInNormalState(session));
}

TEST_F(ScreenMode, EscAbortsPass2AndLeavesAPrefixOfTheListingAndNoHexFile) {
    fs::create_directory(dir_ / "whole");
    writeLongSource(dir_ / "whole" / "prog.asm");
    runCommand("cd " + shellQuoted((dir_ / "whole").string()) + " && " + pellux("prog") + " > /dev/null");
    const std::string wholeListing = readWholeFile(dir_ / "whole" / "prog.lst");
    const std::string wholeHex = readWholeFile(dir_ / "whole" / "prog.hex");
    ASSERT_FALSE(wholeHex.empty());

    writeLongSource(dir_ / "prog.asm");
    fs::copy_file(dir_ / "whole" / "prog.hex", dir_ / "prog.hex");  // an earlier run's
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession session(dir_, pellux("prog"));
    ASSERT_TRUE(listing.readSome([&] { return session.exited(); }));  // pass 2 is held
    session.sendKeys("Escape");
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return session.unreadInput() > 0; }));
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(session.waitForText("Press any key to exit!"));
    EXPECT_TRUE(session.waitForText("Assembly aborted from keyboard!!."));
    EXPECT_TRUE(waitsForAKey(session)) << "must wait for a key";
    session.sendKeys("x");
    EXPECT_EQ(session.waitForExit(), 130);

    const std::string& listed = listing.received();
    EXPECT_LT(listed.size(), wholeListing.size());
    EXPECT_EQ(wholeListing.compare(0, listed.size(), listed), 0) << "the listing differs from a whole run's";
    // Neither the HEX file nor its temporary is left.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find("prog.hex"), std::string::npos) << entry.path();
    EXPECT_TRUE(showsTerminalInNormalState(session));
}

// A terabyte of NUL bytes (a sparse file, passed over for minutes): Esc is
// seen while they are passed over.
TEST_F(ScreenMode, EscAbortsWhileNulBytesAreSkipped) {
    writeSource("prog.asm", "        NOP\r\n");
    fs::resize_file(dir_ / "prog.asm", 1ull << 40);
    TmuxSession session(dir_, pellux("prog"));
    // Line 1 is shown; the NULs after it are being passed over.
    ASSERT_TRUE(session.waitForText("Line: 1"));
    session.sendKeys("Escape");
    ASSERT_TRUE(session.waitForText("Press any key to exit!")) << "Esc was not seen while NUL bytes were skipped";
    session.sendKeys("x");
    EXPECT_EQ(session.waitForExit(), 130);
    EXPECT_TRUE(showsTerminalInNormalState(session));
}

// While pass 2 waits for the listing's reader, the status row shows the
// lines done up to the wait, not an older state.
TEST_F(ScreenMode, StatusRowIsUpToDateWhileThePassWaits) {
    writeLongSource(dir_ / "prog.asm");
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession session(dir_, pellux("prog"));
    ASSERT_TRUE(listing.readSome([&] { return session.exited(); }));  // pass 2 is held
    EXPECT_TRUE(session.waitForText("Pass TWO in progress.")) << session.screen()[24];
    ASSERT_TRUE(listing.readToEnd());
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST_F(ScreenMode, ArrowKeysDoNotAbort) {
    writeLongSource(dir_ / "prog.asm");
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession session(dir_, pellux("prog"));
    ASSERT_TRUE(listing.readSome([&] { return session.exited(); }));  // pass 2 is held
    session.sendKeys("Up Down Left Right");
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return session.unreadInput() >= 12; }));
    ASSERT_TRUE(listing.readToEnd());
    EXPECT_EQ(session.waitForExit(60), 0);
    EXPECT_FALSE(session.showsText("aborted"));
}

TEST_F(ScreenMode, MissingSourceAlertWaitsForAKey) {
    TmuxSession session(dir_, pellux("nothere"));
    ASSERT_TRUE(session.waitForText("NOTHERE.ASM not found.  Press <Esc> to exit..."));
    const auto rows = session.screen();
    EXPECT_EQ(rows[12].find("NOTHERE.ASM not found."), 0u);
    EXPECT_TRUE(waitsForAKey(session)) << "must wait for a key";
    session.sendKeys("a");
    EXPECT_EQ(session.waitForExit(), 2);
    EXPECT_FALSE(fs::exists(dir_ / "nothere.lst"));
}

TEST_F(ScreenMode, MissingSourceInBatchModeDoesNotWait) {
    TmuxSession session(dir_, pellux("nothere") + " > out.txt 2> err.txt");
    EXPECT_EQ(session.waitForExit(), 2);  // with no key sent
    std::ifstream err(dir_ / "err.txt");
    std::string line;
    std::getline(err, line);
    EXPECT_EQ(line, "NOTHERE.ASM not found.");
}

// Warnings of -W on standard error, the terminal the console is drawn on,
// wait until the console has given the terminal back: while the run goes
// on the screen holds only the console, and afterwards every warning is
// there below it, in order. Into a file they go out as the run goes.
class HeldBackWarnings : public ScreenMode {
protected:
    static constexpr int kWarnings = 40;
    void SetUp() override {
        ScreenMode::SetUp();
        std::ofstream out(dir_ / "prog.asm", std::ios::binary);
        for (int i = 0; i < kWarnings; ++i) out << "        MVI     A,1+2+3\r\n";
        for (int i = 0; i < 20000; ++i) out << "        MVI     A,1     ; filler\r\n";
        out << "        END\r\n";
    }
    static std::string warning(int line) {
        return "prog.asm:" + std::to_string(line) + ": warning: only one operator counts";
    }
};

TEST_F(HeldBackWarnings, OnTheTerminalTheyComeAfterTheConsoleWhole) {
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession session(dir_, pellux("-W prog"));
    ASSERT_TRUE(listing.readSome([&] { return session.exited(); }));  // pass 2 is held
    ASSERT_TRUE(session.waitForText("Pass TWO in progress."));
    const auto rows = session.screen();
    EXPECT_EQ(rows[0].find("           ╔═"), 0u) << rows[0];
    EXPECT_EQ(rows[13], "           Name of the listing file is *PROG.LST*");
    for (int r = 16; r < 24; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], "") << "row " << r + 1;
    EXPECT_EQ(rows[24].find("Errors: 0      <<Esc aborts>>     Pass TWO in progress."), 0u) << rows[24];

    ASSERT_TRUE(listing.readToEnd());
    ASSERT_EQ(session.waitForExit(60), 0);
    const auto all = session.history();
    const auto completed = std::find(all.begin(), all.end(), "           Assembly completed!");
    ASSERT_NE(completed, all.end());
    const auto status =
        std::find_if(completed, all.end(), [](const std::string& row) { return row.find("Errors: 0") == 0; });
    ASSERT_NE(status, all.end());
    // Each warning starts a row; the rest of it wraps onto the next.
    std::vector<std::string> warnings;
    std::copy_if(status + 1, all.end(), std::back_inserter(warnings),
                 [](const std::string& row) { return row.rfind("prog.asm:", 0) == 0; });
    ASSERT_EQ(warnings.size(), static_cast<std::size_t>(kWarnings));
    for (int i = 0; i < kWarnings; ++i)
        EXPECT_EQ(warnings[static_cast<std::size_t>(i)].rfind(warning(i + 1), 0), 0u)
            << warnings[static_cast<std::size_t>(i)];
}

TEST_F(HeldBackWarnings, IntoAFileTheyGoOutAsTheRunGoes) {
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession session(dir_, pellux("-W prog 2> err.txt"));
    ASSERT_TRUE(listing.readSome([&] { return session.exited(); }));  // pass 2 is held
    ASSERT_TRUE(TmuxSession::waitUntil(
        [&] { return readWholeFile(dir_ / "err.txt").find(warning(kWarnings) + ":") != std::string::npos; }));
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_EQ(session.waitForExit(60), 0);
    EXPECT_FALSE(session.showsText("warning:"));
}

// A source name of UTF-8 letters is shown as it is, in capitals where they
// have them.
TEST(DisplayName, OnTheScreen) {
    const fs::path dir = fs::temp_directory_path() / ("pellux-names-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "h\xC3\xA9llo w\xC3\xB6rld.asm", std::ios::binary) << "        NOP\r\n        END\r\n";
    {
        pellux::testing::TmuxSession session(
            dir, "SOURCE_DATE_EPOCH=0 " + pellux::testing::shellQuoted(PELLUX_BINARY) + " 'h\xC3\xA9llo w\xC3\xB6rld'");
        ASSERT_EQ(session.waitForExit(), 0);
        EXPECT_EQ(session.screen()[13], "           Name of the listing file is *H\xC3\xA9LLO W\xC3\xB6RLD.LST*");
    }
    fs::remove_all(dir);
}

}  // namespace
