// The status row in screen mode: rewritten after every line, but only the
// cells that changed go to the terminal, each update in one write. The row
// itself is drawn by StatusRow; showStatusLine makes its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines_to.h"
#include "console/batch_console.h"
#include "console/screen_console.h"
#include "console/status_row.h"
#include "driver/assembly_state.h"
#include "driver/status_line.h"
#include "files/memory_files.h"
#include "run_in_memory.h"

namespace {

class WriteLog : public pellux::ByteSink {
public:
    void write(const char* data, std::size_t n) override { writes.emplace_back(data, n); }
    void close() override {}
    std::vector<std::string> writes;
};

struct ScreenRun {
    WriteLog terminal;
    pellux::ScreenConsole console{terminal, 25, 80, true, nullptr};
    pellux::MemoryFileSystem files;
    pellux::testing::LinesTo errorLines{[](const std::string&) {}};
    pellux::Platform platform{console, files, errorLines, pellux::testing::fixedListingTime};
    pellux::AssemblyState state{platform};

    std::string update(int pass, int lineNumber, int errors = 0) {
        state.run.pass = pass;
        state.run.lineNumber = lineNumber;
        state.run.pass1LineCount = 12345;
        state.run.errorCount = errors;
        const std::size_t before = terminal.writes.size();
        pellux::showStatusLine(state);
        EXPECT_LE(terminal.writes.size(), before + 1) << "one write per update";
        return terminal.writes.size() > before ? terminal.writes.back() : std::string();
    }
};

TEST(StatusLine, TheFirstUpdateSendsTheWholeRow) {
    ScreenRun run;
    run.console.moveCursor(7, 3);
    const std::string first = run.update(1, 9);
    const std::string row = "Errors: 0      <<Esc aborts>>     Pass ONE in progress." + std::string(13, ' ') +
                            "Line: 9" + std::string(4, ' ');
    ASSERT_EQ(row.size(), 79u);  // column 80 stays free
    EXPECT_EQ(first, "\x1b[7;3H\x1b[25;1H\x1b[93;40m" + row + "\x1b[37;44m\x1b[7;3H");
}

TEST(StatusLine, LaterUpdatesSendOnlyTheChangedCells) {
    ScreenRun run;
    run.update(1, 9);
    EXPECT_EQ(run.update(1, 10), "\x1b[25;75H\x1b[93;40m10\x1b[37;44m\x1b[1;1H");
    EXPECT_EQ(run.update(1, 11), "\x1b[25;76H\x1b[93;40m1\x1b[37;44m\x1b[1;1H");
    EXPECT_EQ(run.update(1, 11), "");  // nothing changed, nothing to send
    EXPECT_EQ(run.update(1, 11, 3), "\x1b[25;9H\x1b[93;40m3\x1b[37;44m\x1b[1;1H");
    // Pass 2 changes the pass and the place of the line number.
    const std::string pass2 = run.update(2, 1, 3);
    EXPECT_EQ(pass2.substr(0, 8), "\x1b[25;40H");
    EXPECT_NE(pass2.find("TWO in progress.     Line: 1 of 12345"), std::string::npos) << pass2;
}

// StatusRow on its own, on a real screen console.
struct RowOnScreen {
    explicit RowOnScreen(bool colour = true) : console(terminal, 25, 80, colour, nullptr) {}
    WriteLog terminal;
    pellux::ScreenConsole console;
    pellux::StatusRow row;
    const pellux::StatusColours colours{14, 0, 7, 1};

    std::string show(const std::string& text) {
        const std::size_t before = terminal.writes.size();
        row.show(console, text, colours);
        EXPECT_LE(terminal.writes.size(), before + 1) << "one write per update";
        return terminal.writes.size() > before ? terminal.writes.back() : std::string();
    }
};

TEST(StatusRow, ARowIsPaddedOrCutToSeventyNineColumns) {
    RowOnScreen screen;
    EXPECT_EQ(screen.show("abc"), "\x1b[25;1H\x1b[93;40mabc" + std::string(76, ' ') + "\x1b[37;44m\x1b[1;1H");
    // Only column 80 and beyond differ from a full row of x: what reaches
    // the terminal is the 79 columns, never more.
    const std::string wide = std::string(79, 'x') + "OVERFLOW";
    EXPECT_EQ(screen.show(wide), "\x1b[25;1H\x1b[93;40m" + std::string(79, 'x') + "\x1b[37;44m\x1b[1;1H");
    EXPECT_EQ(screen.show(std::string(79, 'x')), "");
    EXPECT_EQ(screen.show(std::string(79, 'x') + "OTHER"), "");
}

TEST(StatusRow, AnUnchangedRowSendsNothingButStillFlushes) {
    RowOnScreen screen;
    screen.show("Line: 1");
    screen.console.writeText("pending");
    EXPECT_EQ(screen.show("Line: 1"), "pending");
    EXPECT_EQ(screen.show("Line: 1"), "");
}

TEST(StatusRow, AfterForgetTheWholeRowIsSentAgain) {
    RowOnScreen screen;
    screen.show("Line: 1");
    EXPECT_EQ(screen.show("Line: 2"), "\x1b[25;7H\x1b[93;40m2\x1b[37;44m\x1b[1;1H");
    screen.row.forget();
    EXPECT_EQ(screen.show("Line: 2"), "\x1b[25;1H\x1b[93;40mLine: 2" + std::string(72, ' ') + "\x1b[37;44m\x1b[1;1H");
}

TEST(StatusRow, WithoutColourOnlyTheCellsAndTheCursorAreSent) {
    RowOnScreen screen(false);
    screen.console.moveCursor(4, 10);
    EXPECT_EQ(screen.show("Errors: 0"), "\x1b[4;10H\x1b[25;1HErrors: 0" + std::string(70, ' ') + "\x1b[4;10H");
    EXPECT_EQ(screen.show("Errors: 1"), "\x1b[25;9H1\x1b[4;10H");
}

TEST(StatusLine, NothingIsDrawnInBatchMode) {
    pellux::testing::StringSink out;
    pellux::BatchConsole console(out, nullptr);
    pellux::MemoryFileSystem files;
    pellux::testing::LinesTo errorLines{[](const std::string&) {}};
    pellux::Platform platform{console, files, errorLines, pellux::testing::fixedListingTime};
    pellux::AssemblyState state{platform};
    state.run.pass = 1;
    state.run.lineNumber = 5;
    pellux::showStatusLine(state);
    console.flush();
    EXPECT_EQ(out.text, "");
}

}  // namespace

namespace {

// Big numbers: the line item ends by column 79 and its numbers stay whole.
TEST(StatusLine, LongNumbersMoveLeftAndNeverGetCut) {
    struct Case {
        int pass;
        std::int64_t line, of;
        const char* expected;
    };
    const Case cases[] = {
        {1, 9999, 0, "Errors: 0      <<Esc aborts>>     Pass ONE in progress.             Line: 9999"},
        {1, 100000, 0, "Errors: 0      <<Esc aborts>>     Pass ONE in progress.           Line: 100000"},
        {2, 1234, 1234, "Errors: 0      <<Esc aborts>>     Pass TWO in progress.     Line: 1234 of 1234"},
        {2, 12345, 12345, "Errors: 0      <<Esc aborts>>     Pass TWO in progress.   Line: 12345 of 12345"},
        {2, 300010, 300010, "Errors: 0      <<Esc aborts>>     Pass TWO in progress. Line: 300010 of 300010"},
        {2, 1000000, 1000000, "Errors: 0      <<Esc aborts>>     Pass TWO            Line: 1000000 of 1000000"},
        {2, 2147483647, 2147483647, "Errors: 0      <<Esc aborts>>     Pass TWO      Line: 2147483647 of 2147483647"},
    };
    for (const Case& c : cases) {
        const std::string row = pellux::statusLineText(0, c.pass, c.line, c.of);
        EXPECT_EQ(row, std::string(c.expected) + " ") << c.line;
        EXPECT_LE(row.size(), pellux::kStatusWidth) << c.line;
    }
}

// With a clock, the row is drawn at most every kStatusIntervalMs; a row
// held back is drawn at the end of the pass with the numbers it had.
std::int64_t gFakeNow = 0;

TEST(StatusLine, PacedByTheClockAndBroughtUpToDateAtTheEnd) {
    ScreenRun run;
    run.platform.clockMs = [] { return gFakeNow; };
    run.state.run.pass = 1;
    auto note = [&](std::int64_t now, int line) {
        gFakeNow = now;
        run.state.run.lineNumber = line;
        const std::size_t before = run.terminal.writes.size();
        pellux::noteStatusLine(run.state);
        return run.terminal.writes.size() > before ? run.terminal.writes.back() : std::string();
    };
    EXPECT_NE(note(1000, 1).find("Line: 1"), std::string::npos);  // the first line at once
    EXPECT_EQ(note(1010, 2), "");
    EXPECT_EQ(note(1032, 3), "");
    EXPECT_EQ(note(1033, 4), "\x1b[25;75H\x1b[93;40m4\x1b[37;44m\x1b[1;1H");
    EXPECT_EQ(note(1040, 5), "");
    run.state.run.lineNumber = 6;  // the pass goes on, the row shows line 5
    pellux::drawPendingStatusLine(run.state);
    EXPECT_EQ(run.terminal.writes.back(), "\x1b[25;75H\x1b[93;40m5\x1b[37;44m\x1b[1;1H");
    const std::size_t writes = run.terminal.writes.size();
    pellux::drawPendingStatusLine(run.state);  // nothing pending
    EXPECT_EQ(run.terminal.writes.size(), writes);
}

}  // namespace
