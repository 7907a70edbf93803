/*
 * Checks the console layer by the exact bytes it sends and the keys it gives back. The batch and
 * screen consoles write into a RecordingSink; their output is buffered, so a test flushes before
 * it compares, and many tests first throw away the output of their set-up with fresh(). The
 * keyboard is tried on a pseudo-terminal, where the test types by writing to the master side and
 * the Keyboard reads the slave side. The signal tests run their statements in a child process,
 * because a successful run there may end by being killed.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "console/batch_console.h"
#include "files/byte_stream.h"
#include "console/keyboard.h"
#include "console/screen_console.h"
#include "console/terminal.h"

namespace pellux {
namespace {

// Stands in for the terminal or output file and keeps each write as an entry of its own, so that
// tests can check how often the console writes as well as what it writes.
class RecordingSink : public ByteSink {
public:
    void write(const char* data, std::size_t n) override { writes.emplace_back(data, n); }
    void close() override {}
    std::string all() const {
        std::string s;
        for (const std::string& w : writes) s += w;
        return s;
    }
    // What came since the last call.
    std::string fresh() {
        std::string s;
        for (std::size_t i = seen_; i < writes.size(); ++i) s += writes[i];
        // The mark moves past all that was returned, so a call whose result is ignored discards
        // the output up to here, and the next comparison sees only what follows.
        seen_ = writes.size();
        return s;
    }
    // One entry for each call of write, in order. Entries are never joined or removed, which keeps
    // the mark of fresh() valid.
    std::vector<std::string> writes;

private:
    // Index of the first entry that fresh() has not yet returned; equal to the number of writes
    // when nothing new has come.
    std::size_t seen_ = 0;
};

// ---- batch mode ----

TEST(BatchConsole, WritesOnlyTheTextOfTheScrollingRows) {
    RecordingSink sink;
    // The null pointer means that there is no keyboard. The calls that follow are those a run
    // makes on a screen, and in batch mode colours, clearing, the cursor and the bell must leave
    // no byte in the output.
    BatchConsole console(sink, nullptr);
    EXPECT_FALSE(console.screenMode());
    EXPECT_EQ(console.statusRow(), 25);
    console.setTextMode();
    console.reserveStatusRow();
    console.setColours(7, 1);
    console.clearScreen();
    console.hideCursor();
    console.beep();
    // The two bytes above 7F are box-drawing characters of the PC character set; they must come
    // out as the UTF-8 characters U+2554 and U+2550.
    console.writeText("\xC9\xCD TEST");
    // Only the line end shows in the output: moving within the row adds no blanks, so TEST is
    // followed directly by the newline.
    console.moveCursorInRow(40);
    console.writeLineEnd();
    const std::string longLine(100, 'x');
    console.writeText(longLine);
    // A hundred characters leave the cursor at column 101: batch mode does not break a long line
    // at 80 columns as the screen console does.
    EXPECT_EQ(console.cursorColumn(), 101);
    console.writeLineEnd();
    // The status line in between goes nowhere; back on a scrolling row the
    // text goes on where it was.
    const int row = console.cursorRow(), column = console.cursorColumn();
    // From here until the move back, text, padding and even the line end belong to the status row
    // and are dropped. A line end that got through would leave an empty line before "end".
    console.moveCursor(console.statusRow(), 1);
    console.setColours(14, 0);
    console.writeText("PASS 1  LINE 12");
    console.tabTo(70);
    console.writeLineEnd();
    console.moveCursor(row, column);
    console.writeText("end");
    console.writeLineEnd();
    console.flush();
    EXPECT_EQ(sink.all(), "\u2554\u2550 TEST\n" + longLine + "\nend\n");
}

TEST(BatchConsole, TabToPadsOrStartsANewLine) {
    struct Case {
        const char* before;
        int column;
        std::string expected;
        int columnAfter;
    };
    // Columns count from 1. After "ab" the cursor is at 3, so reaching 5 takes two blanks; after
    // "abc" it is already at 4 and nothing is sent. After "abcdef" it is at 7, past 3, so a new
    // line comes first and then two blanks. Columns below 1 count as 1: from column 4 that takes a
    // new line, from column 1 nothing.
    const Case cases[] = {
        {"ab", 5, "ab  ", 5},   {"abc", 4, "abc", 4}, {"abcdef", 3, "abcdef\n  ", 3},
        {"abc", 0, "abc\n", 1}, {"", -3, "", 1},      {"", 90, std::string(89, ' '), 90},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        BatchConsole console(sink, nullptr);
        console.writeText(c.before);
        console.tabTo(c.column);
        EXPECT_EQ(console.cursorColumn(), c.columnAfter) << c.before << " to " << c.column;
        console.flush();
        EXPECT_EQ(sink.all(), c.expected) << c.before << " to " << c.column;
    }
}

TEST(BatchConsole, RowStopsAtTheLastScrollingRow) {
    RecordingSink sink;
    BatchConsole console(sink, nullptr);
    EXPECT_EQ(console.cursorRow(), 1);
    // The row number stops at 24, above the status row, but the line ends themselves are all sent:
    // the output below has 40 of them.
    for (int i = 0; i < 40; ++i) console.writeLineEnd();
    EXPECT_EQ(console.cursorRow(), 24);
    console.moveCursor(console.cursorRow(), 1);
    console.writeText("still shown");
    console.flush();
    EXPECT_EQ(sink.all(), std::string(40, '\n') + "still shown");
}

TEST(BatchConsole, BuffersIntoLargeWrites) {
    RecordingSink sink;
    BatchConsole console(sink, nullptr);
    // Each line is 32 characters and a newline, 330000 bytes in all. In pieces of at least 64 KB
    // that makes at most five writes, within the limit of six below, and the rest stays in the
    // buffer until the flush.
    for (int i = 0; i < 10000; ++i) {
        console.writeText("        MVI     A,0FFH  ; a line");
        console.writeLineEnd();
    }
    EXPECT_LE(sink.writes.size(), 6u);
    for (const std::string& w : sink.writes) EXPECT_GE(w.size(), 64u * 1024);
    console.flush();
    // A second flush must not send the buffer again; the total below would then be too large.
    console.flush();
    EXPECT_EQ(sink.all().size(), 10000u * 33);
    const std::size_t writes = sink.writes.size();
    {
        // Not flushed on purpose: the console going out of scope has to send what is left, in a
        // single write.
        BatchConsole other(sink, nullptr);
        other.writeText("left in the buffer");
    }
    EXPECT_EQ(sink.writes.size(), writes + 1);
    EXPECT_EQ(sink.writes.back(), "left in the buffer");
}

TEST(BatchConsole, WithoutKeyboardNoKeysAndNoWaiting) {
    RecordingSink sink;
    BatchConsole console(sink, nullptr);
    EXPECT_FALSE(console.hasKeyboard());
    EXPECT_EQ(console.pollKey(), kNoKey);
    // Has to return at once; waiting for a key that cannot come would hang the test.
    console.waitKey();
}

// ---- screen mode ----

TEST(ScreenConsole, PaletteColoursToSgr) {
    struct Case {
        int pc, foreground, background;
    };
    // The PC palette and the terminal's number the colours differently: PC colour 4 is red, which
    // is 31 on the terminal, and Blue becomes 34. Colours from 8 up are the bright ones and use 90
    // to 97 and 100 to 107, as 8 gives 90 and 100.
    const Case cases[] = {{Black, 30, 40}, {Blue, 34, 44}, {LightGrey, 37, 47}, {Yellow, 93, 103},
                          {4, 31, 41},     {8, 90, 100},   {15, 97, 107}};
    for (const Case& c : cases) {
        EXPECT_EQ(sgrForeground(c.pc), c.foreground) << c.pc;
        EXPECT_EQ(sgrBackground(c.pc), c.background) << c.pc;
    }
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, true, nullptr);
    console.setColours(Yellow, Black);
    console.setColours(LightGrey, Blue);
    console.clearScreen();
    console.flush();
    // Both changes are sent although no text lies between them, and clearing sends the current
    // colours once more before it erases, so that the erased screen takes the blue background.
    EXPECT_EQ(sink.fresh(), "\x1b[93;40m\x1b[37;44m\x1b[37;44m\x1b[2J\x1b[H");
    EXPECT_EQ(console.cursorRow(), 1);
    EXPECT_EQ(console.cursorColumn(), 1);
}

// The same run of calls on a console with and one without colour.
void drawSample(ScreenConsole& console) {
    console.setTextMode();
    console.reserveStatusRow();
    console.setColours(LightGrey, Blue);
    console.clearScreen();
    console.hideCursor();
    console.writeText("0000  3E FF   MVI A,0FFH");
    console.tabTo(40);
    console.writeLineEnd();
    console.moveCursor(console.statusRow(), 1);
    console.setColours(Yellow, Black);
    console.writeText("PASS 2");
    console.moveCursor(2, 1);
    console.setColours(LightGrey, Blue);
    console.beep();
    // Restoring sends whatever is still buffered, so the caller can compare the complete output
    // without a flush.
    console.restore();
}

TEST(ScreenConsole, NoColourDropsOnlyTheColourSequences) {
    RecordingSink coloured, plain;
    {
        ScreenConsole console(coloured, 25, 80, true, nullptr);
        drawSample(console);
    }
    {
        ScreenConsole console(plain, 25, 80, false, nullptr);
        drawSample(console);
    }
    // Matches just the sequences with a foreground and a background number. The plain reset that
    // restoring sends, with its single 0, does not match, so it must be present with and without
    // colour.
    const std::regex colourSgr("\x1b\\[(3|4|9|10)[0-7];(3|4|9|10)[0-7]m");
    EXPECT_NE(coloured.all(), plain.all());
    EXPECT_FALSE(std::regex_search(plain.all(), colourSgr));
    // With the colour sequences cut out, the two outputs must be equal byte for byte: moves,
    // clearing, bell and text may not depend on the colour setting.
    EXPECT_EQ(std::regex_replace(coloured.all(), colourSgr, ""), plain.all());
}

// Rows are 80 columns on any terminal; on a narrower one the part past its
// width is not drawn, so the terminal never wraps a row into fragments.
TEST(ScreenConsole, WrapsAtEightyColumnsItselfAndCutsNarrowerRows) {
    struct Case {
        int terminalColumns, drawn;
    };
    // The first number is the terminal's width, the second how much of a row is drawn: a wider
    // terminal gains nothing beyond 80, a narrower one shows as much as fits.
    for (const Case c : {Case{80, 80}, Case{132, 80}, Case{40, 40}}) {
        RecordingSink sink;
        ScreenConsole console(sink, 25, c.terminalColumns, false, nullptr);
        console.reserveStatusRow();
        console.clearScreen();
        console.flush();
        sink.fresh();
        console.writeText(std::string(80, 'a'));
        // The row is full; the line end waits for the next character.
        EXPECT_EQ(console.cursorRow(), 1);
        // Column 81 stands for a full row whose line end is still owed. It holds at 40 columns as
        // well, because the position is counted in the 80-column row and not in what is drawn.
        EXPECT_EQ(console.cursorColumn(), 81);
        console.writeText("bc");
        console.tabTo(60);
        console.writeText("d");
        console.flush();
        // "bc" leaves the cursor at column 3, and 57 blanks lead to the "d" at column 60. On 40
        // columns the row is cut after 38 blanks and the "d" is not drawn, yet the cursor still
        // ends at 61.
        const std::string second = c.drawn == 80 ? "bc" + std::string(57, ' ') + "d" : "bc" + std::string(38, ' ');
        EXPECT_EQ(sink.fresh(), std::string(static_cast<std::size_t>(c.drawn), 'a') + "\r\n" + second)
            << c.terminalColumns;
        EXPECT_EQ(console.cursorRow(), 2);
        EXPECT_EQ(console.cursorColumn(), 61);
        EXPECT_EQ(console.width(), c.drawn);
    }
}

TEST(ScreenConsole, PositionAfterAFullRowSurvivesAMoveAway) {
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, false, nullptr);
    console.reserveStatusRow();
    console.moveCursor(5, 1);
    console.writeText(std::string(80, 'a'));
    // This saves row 5, column 81, the position of a full row. Callers save and restore positions
    // in this way around an update of the status row.
    const int row = console.cursorRow(), column = console.cursorColumn();
    console.moveCursor(console.statusRow(), 1);
    console.writeText("status");
    console.flush();
    sink.fresh();
    console.moveCursor(row, column);
    console.writeText("z");
    console.flush();
    // Column 81 does not exist on the terminal, so the move goes to cell 80, and the owed line end
    // is sent just before the "z". Without it the "z" would overwrite the last "a".
    EXPECT_EQ(sink.fresh(), "\x1b[5;80H\r\nz");
    EXPECT_EQ(console.cursorRow(), 6);
    EXPECT_EQ(console.cursorColumn(), 2);
}

TEST(ScreenConsole, LastScrollingRowStaysAsTheAreaScrolls) {
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, false, nullptr);
    console.reserveStatusRow();
    console.flush();
    // The scrolling area is rows 1 to 24. The cursor is then placed explicitly, since setting the
    // area moves it on the terminal.
    EXPECT_EQ(sink.fresh(), "\x1b[1;24r\x1b[1;1H");
    console.moveCursor(24, 1);
    console.writeText("x");
    console.writeLineEnd();
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
    // Eighty characters fill the row and the 81st starts the next one. The area scrolls, so the
    // row number stays 24 and the column becomes 2.
    console.writeText(std::string(81, 'y'));
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 2);
    console.flush();
    EXPECT_EQ(sink.fresh(), "\x1b[24;1Hx\r\n" + std::string(80, 'y') + "\r\ny");
}

TEST(ScreenConsole, StatusRowNeverReachesTheLastColumn) {
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, false, nullptr);
    console.reserveStatusRow();
    console.moveCursor(25, 70);
    console.flush();
    sink.fresh();
    // Columns 70 to 79 take the ten digits, and the letters are dropped. Column 80 stays empty,
    // because a character in the bottom right cell could make a terminal wrap or scroll.
    console.writeText("0123456789ABCDEF");
    console.tabTo(80);
    // The cursor rests at column 80, where the tab above changes nothing and this text is dropped
    // too; no line end may come from the status row.
    console.writeText("more");
    console.flush();
    EXPECT_EQ(sink.fresh(), "0123456789");
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 80);
}

TEST(ScreenConsole, TabToPadsInTheRowOrStartsTheNext) {
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, false, nullptr);
    console.reserveStatusRow();
    console.moveCursor(3, 1);
    console.flush();
    sink.fresh();
    console.writeText("LABEL:");
    // "LABEL:" ends with the cursor at 7, so two blanks lead to 9. After "MOV" it is at 12, and
    // column 5 lies behind it: a new row and four blanks. The tab to 0 needs another new row,
    // which makes row 3 into row 5.
    console.tabTo(9);
    console.writeText("MOV");
    console.tabTo(5);
    console.tabTo(0);
    console.flush();
    EXPECT_EQ(sink.fresh(), "LABEL:  MOV\r\n    \r\n");  // column 0 counts as 1
    EXPECT_EQ(console.cursorRow(), 5);
    EXPECT_EQ(console.cursorColumn(), 1);
    console.tabTo(200);  // the end of the row, and no further
    EXPECT_EQ(console.cursorColumn(), 81);
    EXPECT_EQ(console.cursorRow(), 5);
}

TEST(ScreenConsole, SourceBytesNeverReachTheTerminalAsControls) {
    std::string every;
    // All 256 byte values, so that each control code is tried. They fill three rows of 80 and 16
    // cells of a fourth, which accounts for the three line ends expected below.
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, false, nullptr);
    console.writeText(every);
    console.flush();
    std::string out = sink.all();
    // Only the console's own line ends at the three row ends.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    std::string controls;
    for (char c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) controls += c;
    EXPECT_EQ(controls, "\r\n\r\n\r\n");
    // The byte 1B, which would start a terminal command, is shown as its PC character, the left
    // arrow.
    EXPECT_NE(out.find("\u2190"), std::string::npos);
}

TEST(ScreenConsole, CursorBellAndMoves) {
    RecordingSink sink;
    ScreenConsole console(sink, 30, 100, true, nullptr);
    EXPECT_TRUE(console.screenMode());
    EXPECT_EQ(console.statusRow(), 30);
    console.hideCursor();
    console.moveCursor(12, 34);
    console.moveCursorInRow(7);
    // Both numbers lie outside the screen and are brought back to its edge: row 99 to the last
    // row, 30, and column 0 to 1.
    console.moveCursor(99, 0);
    console.beep();
    console.flush();
    EXPECT_EQ(sink.fresh(), "\x1b[?25l\x1b[12;34H\x1b[12;7H\x1b[30;1H\a");
    EXPECT_EQ(console.cursorRow(), 30);
}

TEST(ScreenConsole, RestoreOnceAndOnDestruction) {
    // In order: colours reset, the scrolling area back to the whole screen, the cursor shown, and
    // a blank written in the last cell of the screen.
    const std::string restore25 = "\x1b[0m\x1b[r\x1b[?25h\x1b[25;80H ";
    RecordingSink sink;
    {
        ScreenConsole console(sink, 25, 80, true, nullptr);
        EXPECT_EQ(console.restoreSequence(), restore25);
        console.reserveStatusRow();
        console.writeText("x");
        console.restore();
        // The set-up, the text and the restore sequence leave in one write, so no separate flush
        // is needed before restoring.
        EXPECT_EQ(sink.writes.size(), 1u);
        EXPECT_EQ(sink.fresh(), "\x1b[1;24r\x1b[1;1Hx" + restore25);
        console.restore();
    }
    EXPECT_EQ(sink.fresh(), "");  // already restored: nothing more
    {
        ScreenConsole console(sink, 40, 132, false, nullptr);
        console.hideCursor();
    }
    // The last cell of a wider terminal: the column is the terminal's.
    EXPECT_EQ(sink.fresh(), "\x1b[?25l\x1b[0m\x1b[r\x1b[?25h\x1b[40;132H ");
    { ScreenConsole untouched(sink, 25, 80, true, nullptr); }
    // A console that has sent nothing has nothing to undo, so even its destructor leaves the
    // terminal alone.
    EXPECT_EQ(sink.fresh(), "");
}

TEST(ScreenConsole, OneWritePerFlush) {
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, true, nullptr);
    console.reserveStatusRow();
    console.clearScreen();
    console.writeText("text");
    EXPECT_TRUE(sink.writes.empty());
    console.flush();
    EXPECT_EQ(sink.writes.size(), 1u);
    // With an empty buffer a flush makes no write at all, not even an empty one.
    console.flush();
    EXPECT_EQ(sink.writes.size(), 1u);
    // A complete status update, there and back, costs one write. One write was made before the
    // loop, so the count is 2 after the first update and 4 after the third.
    for (int update = 0; update < 3; ++update) {
        console.moveCursor(25, 1);
        console.setColours(Yellow, Black);
        console.writeText("LINE " + std::to_string(update));
        console.moveCursor(2, 1);
        console.setColours(LightGrey, Blue);
        console.flush();
        EXPECT_EQ(sink.writes.size(), 2u + static_cast<std::size_t>(update));
    }
    console.writeText("before the wait");
    console.waitKey();  // no keyboard: returns, but the text is out first
    EXPECT_EQ(sink.writes.back().substr(sink.writes.back().size() - 15), "before the wait");
    const std::size_t before = sink.writes.size();
    // About 120000 bytes without a flush. The buffer must go out by itself when it is full, but in
    // a few large writes and not line by line.
    for (int i = 0; i < 5000; ++i) {
        console.writeText("a line of listing text");
        console.writeLineEnd();
    }
    EXPECT_GE(sink.writes.size(), before + 1);  // a full buffer goes out by itself
    EXPECT_LE(sink.writes.size(), before + 3);
}

// A new size: the scrolling area set again, the status row drawn again on
// the new last row from the cells the console keeps, cut at the width.
TEST(ScreenConsole, ResizeMovesTheStatusRowAndCutsIt) {
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, false, nullptr);
    console.reserveStatusRow();
    console.moveCursor(console.statusRow(), 1);
    // The text is 42 characters long, so 37 blanks fill it up to column 79, the last one used on
    // an 80-column status row.
    console.writeText("Errors: 0      <<Esc aborts>>     Pass ONE");
    console.moveCursor(24, 5);
    console.flush();
    sink.fresh();

    console.resize(10, 20);
    console.flush();
    EXPECT_EQ(console.statusRow(), 10);
    EXPECT_EQ(console.cursorRow(), 9);  // the last scrolling row now
    // On 20 columns the status row shows 19 characters, which ends the text at "<<Es"; the last
    // column stays free here as well. The cursor goes from row 24 to row 9, the last of the
    // smaller scrolling area, and keeps its column 5.
    EXPECT_EQ(sink.fresh(), "\x1b[1;9r\x1b[10;1HErrors: 0      <<Es\x1b[K\x1b[9;5H");

    // Growing: the old status row lies in the scrolling area and is blanked.
    console.resize(50, 132);
    console.flush();
    // The text is whole again although it was cut a moment ago: the console redraws it from its
    // stored cells, not from what the terminal showed.
    EXPECT_EQ(sink.fresh(), "\x1b[10;1H\x1b[2K\x1b[1;49r\x1b[50;1HErrors: 0      <<Esc aborts>>     Pass ONE" +
                                std::string(79 - 42, ' ') + "\x1b[K\x1b[9;5H");
    EXPECT_EQ(console.restoreSequence(), "\x1b[0m\x1b[r\x1b[?25h\x1b[50;132H ");
}

// Held (not the terminal's foreground): nothing is sent and no key read;
// resume sets the terminal up on a fresh last row, then sends what waited
// and the status row as it stands now.
TEST(ScreenConsole, HeldOutputWaitsForResume) {
    RecordingSink sink;
    ScreenConsole console(sink, 25, 80, false, nullptr);
    console.reserveStatusRow();
    console.hideCursor();
    console.moveCursor(console.statusRow(), 1);
    console.writeText("Line: 1");
    console.moveCursor(17, 1);
    console.flush();
    sink.fresh();

    console.holdOutput();
    console.writeText("error line");
    console.writeLineEnd();
    // Column 7 is the cell of the "1" in "Line: 1", so one character changes the stored row to
    // "Line: 2".
    console.moveCursor(console.statusRow(), 7);
    console.writeText("2");
    console.moveCursor(18, 1);
    console.beep();
    console.flush();
    EXPECT_EQ(sink.fresh(), "");
    EXPECT_EQ(console.pollKey(), kNoKey);

    console.resume();
    console.flush();
    // The line end at row 24 scrolls a fresh row in, and the cursor is hidden again because it was
    // hidden before. Then come the held text and the status row, 7 characters and 72 blanks to
    // column 79. The bell and the moves made while held are not sent afterwards.
    EXPECT_EQ(sink.fresh(), "\x1b[1;24r\x1b[24;1H\n\x1b[?25lerror line\r\n\x1b[25;1HLine: 2" + std::string(72, ' ') +
                                "\x1b[K\x1b[24;1H");
    // The move to row 18 does not survive: the screen may have changed while held, so writing goes
    // on at the last scrolling row.
    EXPECT_EQ(console.cursorRow(), 24);

    // A run that ends while held leaves the terminal as the stop left it.
    console.holdOutput();
    console.writeText("more");
    console.restore();
    // Neither the held text nor the restore sequence may appear, since the terminal is not in use
    // by this run at that moment.
    EXPECT_EQ(sink.fresh(), "");
}

// ---- keyboard ----

// The line discipline passes typed bytes on in its own time: type() waits
// (poll) until all of them can be read. A short sequence wait where a lone
// Esc is to be recognised, a long one where the rest of a sequence must be
// taken as part of it, so that no case depends on the machine's speed.
constexpr int kShortSequenceWaitMs = 1;
// An upper limit, not a delay: the wait ends as soon as the rest of the sequence arrives.
constexpr int kLongSequenceWaitMs = 20000;

// Gives each test a new pseudo-terminal. Bytes written to the master arrive at the slave as if
// typed, so a Keyboard on the slave sees them as keys.
class PtyKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pty";
    }
    void TearDown() override {
        // TearDown runs even when SetUp has skipped the test, so the descriptors start at -1 and
        // are closed only if they were opened.
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    // Bytes waiting on the slave (a keyboard in single-key mode counts all).
    int unread() const {
        int n = 0;
        return ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
    }
    void press(std::string_view bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void type(std::string_view bytes) {
        // The target is worked out before the bytes are sent. Counted afterwards, bytes that had
        // already arrived would be included twice and the loop would wait for more than was typed.
        // Bytes still unread from before are part of the sum.
        const int all = unread() + static_cast<int>(bytes.size());
        press(bytes);
        struct pollfd readable {
            slave_, POLLIN, 0
        };
        while (unread() < all) ASSERT_GT(poll(&readable, 1, 10000), 0) << "the typed bytes did not arrive";
    }
    int master_ = -1;
    int slave_ = -1;
};

TEST_F(PtyKeyboard, SingleKeysWithoutEchoAndSettingsBack) {
    struct termios before {};
    ASSERT_EQ(tcgetattr(slave_, &before), 0);
    {
        Keyboard keyboard(slave_);
        struct termios during {};
        ASSERT_EQ(tcgetattr(slave_, &during), 0);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
        // Signals from the keyboard stay enabled, so Ctrl-C still reaches the process as SIGINT
        // and not as an ordinary key.
        EXPECT_NE(during.c_lflag & ISIG, 0u);
        struct termios saved {};
        ASSERT_TRUE(keyboard.savedSettings(saved));
        EXPECT_EQ(saved.c_lflag, before.c_lflag);
        type("q");  // no line end: single keys
        EXPECT_EQ(keyboard.pollKey(), 'q');
        EXPECT_EQ(keyboard.pollKey(), kNoKey);
    }
    struct termios after {};
    // Read after the Keyboard has gone out of scope: its destructor must have put back the line
    // mode, the echo and the minimum read count.
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST_F(PtyKeyboard, EscAloneAndKeySequencesTakenWhole) {
    struct Case {
        const char* typed;
        std::vector<int> keys;
    };
    // A cursor or function key is taken whole and reported as kNoKey, so that its leading Esc
    // cannot pass for the Esc key. "\x1b[1;5Cq" gives kNoKey and then 'q', with nothing of the
    // sequence left over. A character of two UTF-8 bytes counts as one key and gives its first
    // byte.
    const Case cases[] = {
        {"\x1b", {kEscKey}},
        {"\x1b\x1b", {kEscKey, kEscKey}},
        {"\x1b[Ax", {kNoKey, 'x'}},           // cursor up
        {"\x1b[1;5Cq", {kNoKey, 'q'}},        // ctrl + cursor right
        {"\x1b[15~\x1b", {kNoKey, kEscKey}},  // F5, then Esc
        {"\x1bOPz", {kNoKey, 'z'}},           // F1
        {"\x1bx", {kEscKey, 'x'}},            // Esc, then a key before the look
        {"ab", {'a', 'b'}},
        {"\xc3\xa9!", {0xC3, '!'}},  // one key of two bytes
    };
    for (const Case& c : cases) {
        // All of it waits before the first look: nothing is to follow.
        Keyboard keyboard(slave_, {}, kShortSequenceWaitMs);
        // Typed after the Keyboard is made. In line mode, bytes without a line end would not count
        // as readable, and type() would give up waiting for them.
        type(c.typed);
        for (int key : c.keys) EXPECT_EQ(keyboard.pollKey(), key) << c.typed;
        // One more look must find nothing, or part of a sequence was left behind as a key.
        EXPECT_EQ(keyboard.pollKey(), kNoKey) << c.typed;
    }
}

TEST_F(PtyKeyboard, SequenceArrivingInPiecesIsNotEsc) {
    Keyboard keyboard(slave_, {}, kLongSequenceWaitMs);
    type("\x1b");
    // The second thread sends "[B" only after the Esc has been read from the terminal, so pollKey
    // is sure to meet an Esc with nothing behind it and has to wait for the rest.
    std::thread rest([this] {
        // The Esc taken, the keyboard waits for what may follow it.
        while (unread() > 0) std::this_thread::yield();
        press("[B");
    });
    EXPECT_EQ(keyboard.pollKey(), kNoKey);
    rest.join();
    // The "[" and "B" must have been taken with the Esc; otherwise they would turn up here as
    // keys.
    EXPECT_EQ(keyboard.pollKey(), kNoKey);
    type("k");
    EXPECT_EQ(keyboard.pollKey(), 'k');
}

TEST_F(PtyKeyboard, WaitKeyTakesOneKeyOrStops) {
    // Once asked to, answers "stop" from its second look on: the first
    // wait for a key comes between the two.
    bool stopAsked = false;
    int looks = 0;
    // While stopAsked is false the right side is not evaluated, so looks counts only the questions
    // asked after the flag is set. The first answer is then "go on" and the second "stop".
    Keyboard keyboard(slave_, [&] { return stopAsked && ++looks > 1; });
    type("\x1b[Dz");
    keyboard.waitKey();  // the whole cursor key
    EXPECT_EQ(keyboard.pollKey(), 'z');

    stopAsked = true;
    keyboard.waitKey();  // back after the second look, with no key typed
    EXPECT_EQ(looks, 2);
    type("y");
    // The count is now past 1, so the stop is answered at the first look. The "y" must stay unread
    // even though it was already waiting.
    keyboard.waitKey();  // stopped: returns at once, takes nothing
    EXPECT_EQ(keyboard.pollKey(), 'y');
}

// ---- choosing the console, signals ----

TEST(ConsoleSetup, ChosenFromTheStreamsAndEnvironment) {
    struct Case {
        bool outTty, inTty;
        const char* term;
        const char* noColor;
        int rows, columns;
        ConsoleSetup expected;
    };
    // The screen needs a terminal on both sides and a TERM that is neither unset, empty nor
    // "dumb". The keyboard too needs both sides to be terminals, but works with any TERM. Colour
    // goes off when NO_COLOR has a value; set but empty it changes nothing. A size of 0 by 0
    // becomes 25 by 80.
    const Case cases[] = {
        {true, true, "xterm", nullptr, 50, 132, {true, true, true, 50, 132}},
        {true, true, "dumb", nullptr, 50, 132, {false, true, true, 50, 132}},
        {true, false, nullptr, nullptr, 0, 0, {false, false, true, 25, 80}},
        {true, true, "", nullptr, 24, 80, {false, true, true, 24, 80}},
        {false, true, "xterm", nullptr, 0, 0, {false, false, true, 25, 80}},
        {true, true, "vt100", "", 25, 80, {true, true, true, 25, 80}},
        {true, true, "vt100", "1", 25, 80, {true, true, false, 25, 80}},
    };
    for (const Case& c : cases) {
        const ConsoleSetup s = chooseConsoleSetup(c.outTty, c.inTty, c.term, c.noColor, c.rows, c.columns);
        const std::string what = std::string(c.term ? c.term : "(unset)") + " out " + std::to_string(c.outTty) +
                                 " in " + std::to_string(c.inTty);
        EXPECT_EQ(s.screen, c.expected.screen) << what;
        EXPECT_EQ(s.keyboard, c.expected.keyboard) << what;
        EXPECT_EQ(s.colour, c.expected.colour) << what;
        EXPECT_EQ(s.rows, c.expected.rows) << what;
        EXPECT_EQ(s.columns, c.expected.columns) << what;
    }
}

TEST(StopSignals, NotedThenReraised) {
    // The statement runs in a child process. Exit code 3 would mean that the handler did not note
    // the signal; the expected end is death by SIGTERM itself, so that the parent sees the real
    // cause and not an ordinary exit.
    EXPECT_EXIT(
        {
            installSignalHandlers();
            raise(SIGTERM);
            if (pendingStopSignal() != SIGTERM) std::_Exit(3);
            reraiseSignal(pendingStopSignal());
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(StopSignals, ASecondSignalEndsTheProcess) {
    // The first signal is only noted and the process goes on; the second, though a different one,
    // must end it at once. Reaching the exit with 0 means that it did not, and fails the test.
    EXPECT_EXIT(
        {
            installSignalHandlers();
            raise(SIGINT);
            raise(SIGHUP);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGHUP), "");
}

TEST(StopSignals, WaitKeyReturnsOnASignal) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pty";
    // Three processes take part: the test, the child that waits for a key, and a helper forked by
    // that child to send it SIGINT. The child exits with 0 only if the wait returned and the
    // signal was noted.
    EXPECT_EXIT(
        {
            installSignalHandlers();
            Keyboard keyboard(slave, [] { return pendingStopSignal() != 0; });
            const pid_t self = getpid();
            if (fork() == 0) {
                // The signal once the process sleeps, in the wait for a key.
                for (char state = 'R'; state != 'S'; std::this_thread::yield()) {
                    // The state is the third field of this file, after the process number and the
                    // name in parentheses, so three words are read. This relies on a program name
                    // without blanks.
                    std::ifstream stat("/proc/" + std::to_string(self) + "/stat");
                    std::string field;
                    for (int i = 0; i < 3 && stat >> field; ++i) {
                    }
                    // If nothing could be read, the state counts as sleeping, so the loop ends and
                    // the signal is still sent instead of being waited for without end.
                    state = field.empty() ? 'S' : field[0];
                }
                kill(self, SIGINT);
                // Leaves without running the exit handlers or destructors that the helper has
                // inherited from the process it was forked from; those are the other process's to
                // run.
                std::_Exit(0);
            }
            keyboard.waitKey();
            std::_Exit(pendingStopSignal() == SIGINT ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    close(master);
    close(slave);
}

}  // namespace
}  // namespace pellux
