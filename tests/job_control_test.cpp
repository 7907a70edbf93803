// Screen mode under an interactive shell in a real terminal (tmux): Ctrl-Z
// with fg and bg, a start with &, Ctrl-\, and resizing the window. Each run
// is held where the test wants it: in pass 2 by a listing that is a FIFO
// the test stops reading.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hardening_child.h"
#include "process_probe.h"
#include "tmux_session.h"

namespace fs = std::filesystem;
using pellux::testing::OutputFifo;
using pellux::testing::processIn;
using pellux::testing::processState;
using pellux::testing::runCommand;
using pellux::testing::shellQuoted;
using pellux::testing::TmuxSession;

namespace {

class JobControl : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pellux-jobs-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        session_.reset();
        fs::remove_all(dir_);
    }

    // An interactive shell in an 80x25 window, in the test's directory.
    TmuxSession& shell() {
        session_ = std::make_unique<TmuxSession>(dir_, "PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i");
        session_->typeLine("ulimit -c 0; echo READY");
        EXPECT_TRUE(session_->waitForText("READY"));
        return *session_;
    }
    std::string pellux(const std::string& arguments) const {
        return "SOURCE_DATE_EPOCH=0 " + shellQuoted(PELLUX_BINARY) + " " + arguments;
    }
    void writeLongSource() {
        std::ofstream out(dir_ / "prog.asm", std::ios::binary);
        for (int i = 0; i < 20000; ++i) out << "        MVI     A,1     ; filler\r\n";
        out << "        END\r\n";
    }
    // The exit status of the last command, as the shell reports it. The
    // question is typed once the run has ended: a run that leaves the
    // terminal drops the keys typed while it had it.
    int lastStatus(TmuxSession& session) {
        if (!TmuxSession::waitUntil([&] { return pelluxPid() == -1; })) return -1;
        const std::string tag = "status" + std::to_string(++asked_) + "=";
        session.typeLine("echo " + tag + "$?");
        int status = -1;
        TmuxSession::waitUntil([&] {
            for (const std::string& row : session.screen()) {
                const std::size_t at = row.find(tag);
                if (at != std::string::npos && at + tag.size() < row.size() &&
                    std::isdigit(static_cast<unsigned char>(row[at + tag.size()]))) {
                    status = std::atoi(row.c_str() + at + tag.size());
                    return true;
                }
            }
            return false;
        });
        return status;
    }
    // The row below the last that holds the text starts with the prompt.
    static bool promptBelow(const TmuxSession& session, const std::string& text) {
        const auto rows = session.screen();
        for (std::size_t r = rows.size(); r-- > 1;)
            if (rows[r - 1].find(text) != std::string::npos) return rows[r].rfind("$", 0) == 0;
        return false;
    }
    static std::string state(const TmuxSession& session) {
        return session.display("#{cursor_flag} #{scroll_region_upper} #{scroll_region_lower}");
    }
    // The terminal as a shell wants it: cursor shown, the whole screen scrolling.
    static bool normal(const TmuxSession& session, int rows = 25) {
        return state(session) == "1 0 " + std::to_string(rows - 1);
    }
    // Set up for screen mode: cursor hidden, the last row kept for the status row.
    static bool setUp(const TmuxSession& session, int rows = 25) {
        return state(session) == "0 0 " + std::to_string(rows - 2);
    }
    // Single keys without echo on the window's terminal.
    static bool singleKeys(const TmuxSession& session) {
        const std::string settings = runCommand("stty -a -F " + shellQuoted(session.display("#{pane_tty}")));
        return settings.find(" -icanon") != std::string::npos && settings.find(" -echo ") != std::string::npos;
    }
    // The row that printf 'AFTER\n' wrote carries no colour of the run.
    static void expectPlainAfter(const TmuxSession& session) {
        for (const std::string& row : session.screen(true)) {
            if (row.find("AFTER") != std::string::npos && row.find("printf") == std::string::npos) {
                EXPECT_EQ(row, "AFTER");
            }
        }
    }
    // The pellux process running in the test's directory, or -1.
    pid_t pelluxPid() const { return processIn(dir_, "pellux"); }

    fs::path dir_;
    std::unique_ptr<TmuxSession> session_;
    int asked_ = 0;
};

TEST_F(JobControl, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
    writeLongSource();
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession& session = shell();
    session.typeLine(pellux("prog"));
    ASSERT_TRUE(listing.readSome([] { return false; }));  // pass 2 is held
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return setUp(session) && singleKeys(session); }));

    session.sendKeys("C-z");
    ASSERT_TRUE(session.waitForText("Stopped"));
    EXPECT_TRUE(normal(session)) << state(session);
    session.typeLine("printf 'AFTER\\n'");
    ASSERT_TRUE(session.waitForText("AFTER"));
    expectPlainAfter(session);  // in the terminal's own colours

    session.typeLine("fg");
    // Set up again at once, while the run is still held.
    EXPECT_TRUE(TmuxSession::waitUntil([&] { return setUp(session) && singleKeys(session); })) << state(session);
    session.sendKeys("Escape");
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return session.unreadInput() > 0; }));  // not echoed, waiting
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(session.waitForText("Press any key to exit!"));
    EXPECT_TRUE(session.showsText("Assembly aborted from keyboard!!."));
    session.sendKeys("x");
    EXPECT_EQ(lastStatus(session), 130);
    EXPECT_TRUE(normal(session)) << state(session);
}

// The line number on the status row (the last row), or -1.
long statusLine(const TmuxSession& session) {
    const std::string last = session.screen()[24];
    const std::size_t at = last.find("Line: ");
    return last.find("Errors: ") == 0 && at != std::string::npos ? std::atol(last.c_str() + at + 6) : -1;
}

// Pass 2 is held by the listing's FIFO; each time the test reads on, the run
// goes on until the pipe is full again.
TEST_F(JobControl, InTheBackgroundItGoesOnQuietlyAndFgDrawsAgain) {
    writeLongSource();
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession& session = shell();
    session.typeLine(pellux("prog"));
    ASSERT_TRUE(listing.readSome([] { return false; }));
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return statusLine(session) > 0; }));
    const long before = statusLine(session);
    const pid_t pid = pelluxPid();
    ASSERT_GT(pid, 0);

    session.sendKeys("C-z");
    ASSERT_TRUE(session.waitForText("Stopped"));
    session.typeLine("bg");
    // The shell's last words: the job line, then its prompt.
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return promptBelow(session, "prog &"); }));
    EXPECT_TRUE(normal(session)) << state(session);
    const auto quiet = session.screen(true);
    // A good part of pass 2 in the background: listed, nothing drawn.
    ASSERT_TRUE(listing.readAtLeast(listing.received().size() + 200000));
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return listing.unread() > 0 && processState(pid) == 'S'; }));
    EXPECT_EQ(session.screen(true), quiet);
    EXPECT_TRUE(normal(session)) << state(session);

    // A running job gets no continue from fg: the run finds itself in the
    // foreground as it goes on, sets the terminal up and draws the status
    // row again, with the lines done in the background counted.
    session.typeLine("fg");
    ASSERT_TRUE(session.waitForText("$ fg"));
    ASSERT_TRUE(TmuxSession::waitUntil([&] {
        if (!listing.readAtLeast(listing.received().size() + 4096)) return false;
        return setUp(session) && statusLine(session) > before;
    })) << state(session)
        << " " << session.screen()[24];
    EXPECT_TRUE(singleKeys(session));
    session.sendKeys("Escape");
    ASSERT_TRUE(
        TmuxSession::waitUntil([&] { return session.unreadInput() > 0 || session.showsText("Press any key"); }));
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(session.waitForText("Press any key to exit!"));
    session.sendKeys("x");
    EXPECT_EQ(lastStatus(session), 130);
    EXPECT_TRUE(normal(session)) << state(session);
}

TEST_F(JobControl, EndingInTheBackgroundLeavesTheTerminalAlone) {
    writeLongSource();
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession& session = shell();
    session.typeLine(pellux("prog"));
    ASSERT_TRUE(listing.readSome([] { return false; }));
    session.sendKeys("C-z");
    ASSERT_TRUE(session.waitForText("Stopped"));
    session.typeLine("bg");
    ASSERT_TRUE(session.waitForText("prog &"));
    ASSERT_TRUE(listing.readToEnd());
    // Not stopped for touching the terminal from the background: it ends.
    session.typeLine("wait %1; echo waited=$?");
    ASSERT_TRUE(session.waitForText("waited=0"));
    EXPECT_FALSE(session.showsText("tty output"));
    // Nothing was drawn after bg: no summary, no status row of a later line.
    EXPECT_FALSE(session.showsText("Assembly completed!"));
    int statusRows = 0;
    for (const std::string& row : session.screen()) {
        if (row.find("<<Esc aborts>>") == std::string::npos) continue;
        ++statusRows;
        EXPECT_EQ(row.find("Line: 20001 of 20001"), std::string::npos) << row;
    }
    EXPECT_LE(statusRows, 1);
    EXPECT_TRUE(normal(session)) << state(session);
}

TEST_F(JobControl, StartedWithAmpersandItRunsWithPlainText) {
    writeLongSource();
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession& session = shell();
    session.typeLine(pellux("prog") + " &");
    ASSERT_TRUE(listing.readSome([] { return false; }));  // it runs, held in pass 2
    session.typeLine("jobs");
    ASSERT_TRUE(session.waitForText("Running"));
    EXPECT_FALSE(session.showsText("Stopped"));
    EXPECT_TRUE(normal(session)) << state(session);
    ASSERT_TRUE(listing.readToEnd());
    session.typeLine("wait %1; echo waited=$?");
    ASSERT_TRUE(session.waitForText("waited=0"));
    EXPECT_TRUE(session.showsText("Assembly completed!"));
    EXPECT_TRUE(session.showsText("Name of the listing file is *PROG.LST*"));
    EXPECT_FALSE(session.showsText("Errors:"));  // no status row
    EXPECT_TRUE(normal(session)) << state(session);
}

// Inside make on a terminal: -q draws no console, leaves make's own lines
// where they are, leaves no status row and gives each error once, as
// SOURCE:LINE: error: MESSAGE.
TEST_F(JobControl, QuietInsideMakeOnATerminalWritesOnlyTheErrors) {
    {
        std::ofstream out(dir_ / "prog.asm", std::ios::binary);
        out << "        NOP\r\n        FOO\r\n        END\r\n";
        std::ofstream rules(dir_ / "Makefile", std::ios::binary);
        rules << "prog.hex: prog.asm\n\t@echo MAKE-BEFORE\n\t" << pellux("-q prog") << "\n";
    }
    TmuxSession& session = shell();
    session.typeLine("make; echo made=$?");
    ASSERT_TRUE(session.waitForText("made=2"));
    EXPECT_TRUE(session.showsText("MAKE-BEFORE"));
    EXPECT_TRUE(session.showsText("prog.asm:2: error: Syntax Error: FOO unknown op-code"));
    EXPECT_TRUE(session.showsText("make: *** [Makefile:"));
    for (const char* console : {"Errors:", "Pass", "****", "Assembly completed"})
        EXPECT_FALSE(session.showsText(console)) << console;
    EXPECT_TRUE(normal(session)) << state(session);
}

TEST_F(JobControl, CtrlBackslashRestoresTheTerminalAndEndsByTheSignal) {
    writeLongSource();
    OutputFifo listing(dir_ / "prog.lst");
    TmuxSession& session = shell();
    session.typeLine(pellux("prog"));
    ASSERT_TRUE(listing.readSome([] { return false; }));
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return setUp(session) && singleKeys(session); }));
    session.sendKeys("C-\\\\");
    ASSERT_TRUE(listing.readToEnd());
    EXPECT_EQ(lastStatus(session), 128 + SIGQUIT);
    EXPECT_TRUE(normal(session)) << state(session);
    session.typeLine("printf 'AFTER\\n'");
    ASSERT_TRUE(session.waitForText("AFTER"));
    expectPlainAfter(session);
}

// The window shrinks, then grows, while pass 2 is held: the status row
// moves to the last row, is cut at the width, and the prompt comes below it.
TEST_F(JobControl, ResizingMovesTheStatusRowToTheLastRow) {
    struct Case {
        int columns, rows;
    };
    for (const Case size : {Case{40, 10}, Case{132, 50}}) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        fs::remove(dir_ / "prog.lst");
        writeLongSource();
        OutputFifo listing(dir_ / "prog.lst");
        TmuxSession& session = shell();
        session.typeLine(pellux("prog"));
        ASSERT_TRUE(listing.readSome([] { return false; }));
        ASSERT_TRUE(session.waitForText("<<Esc aborts>>"));
        session.resize(size.columns, size.rows);
        // The terminal itself has the new size, so the run has its SIGWINCH
        // before its held write returns (tmux tells the new size earlier).
        ASSERT_TRUE(
            TmuxSession::waitUntil([&] { return session.terminalSize() == std::make_pair(size.columns, size.rows); }));
        ASSERT_TRUE(listing.readToEnd());
        EXPECT_EQ(lastStatus(session), 0);
        const auto rows = session.screen();
        // The status row, drawn last, is the row above the prompt's.
        int statusRows = 0;
        for (int r = 0; r < size.rows; ++r) {
            const std::string& row = rows[static_cast<std::size_t>(r)];
            if (row.find("<<Esc aborts>>") != std::string::npos) ++statusRows;
        }
        EXPECT_EQ(statusRows, 1) << "fragments or an old copy of the status row are left";
        const std::string expected =
            size.columns == 40
                ? std::string("Errors: 0      <<Esc aborts>>     Pass")
                : std::string("Errors: 0      <<Esc aborts>>     Pass TWO in progress.   Line: 20001 of 20001");
        bool found = false;
        for (int r = 0; r + 1 < size.rows; ++r) {
            if (rows[static_cast<std::size_t>(r)].find("Errors:") != 0) continue;
            found = true;
            EXPECT_EQ(rows[static_cast<std::size_t>(r)], expected);
            // Below it only the shell's lines: the status question and the prompt.
            EXPECT_NE(rows[static_cast<std::size_t>(r) + 1].find("echo status"), std::string::npos)
                << rows[static_cast<std::size_t>(r) + 1];
        }
        EXPECT_TRUE(found);
        EXPECT_TRUE(normal(session, size.rows)) << state(session);
        session_.reset();
    }
}

}  // namespace
