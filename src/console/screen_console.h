#pragma once
// Screen mode: the console on a real terminal, driven with ANSI/VT sequences.
// Rows and columns count from 1. The terminal's last row is the status row;
// once reserveStatusRow() has run, the rows above it are the scrolling area.
// The console keeps the cursor position itself: rows are 80 columns wide,
// and text that fills them goes on at the start of the next row by a line
// end the console sends, never by the terminal's own wrap. On a terminal
// narrower than 80 columns the part of a row past its width is not drawn
// (rows are cut, never wrapped into fragments). Everything is buffered and
// goes out in one write per flush().
//
// The console keeps the status row's cells, so that it can draw the row
// again by itself: after the terminal changed size (resize) and when the
// terminal is its own again after a stop (resume). While it is held
// (holdOutput: the process is not in the terminal's foreground) nothing
// is sent; the text of the scrolling rows waits for resume.
#include <string>
#include <string_view>

#include "files/byte_stream.h"
#include "console/console.h"
#include "console/keyboard.h"

namespace pellux {

class ScreenConsole : public Console {
public:
    // out is the terminal; keyboard may be null and is not owned. With
    // colour false (NO_COLOR) no colour sequence is sent, all else the same.
    ScreenConsole(ByteSink& out, int terminalRows, int terminalColumns, bool colour, Keyboard* keyboard);
    // Runs restore(); a failure then is dropped.
    ~ScreenConsole() override;
    ScreenConsole(const ScreenConsole&) = delete;
    ScreenConsole& operator=(const ScreenConsole&) = delete;

    bool screenMode() const override { return true; }
    bool hasKeyboard() const override { return keyboard_ != nullptr; }
    int statusRow() const override { return rows_; }

    // The terminal is now rows x columns: the status row moves to the new
    // last row, the scrolling area is set again and the row drawn again.
    void resize(int terminalRows, int terminalColumns);
    // Nothing more reaches the terminal until resume(); keys are not read.
    void holdOutput();
    bool held() const { return held_; }
    // The terminal is the console's again after a stop, as the shell left it: the
    // scrolling area is set again, the text goes on from the start of a new
    // last scrolling row, below what the shell wrote, with what waited while
    // held; the status row is drawn again.
    void resume();

    // The terminal's own colours again, like the PC's mode set; the screen
    // and the cursor stay as they are.
    void setTextMode() override;
    void reserveStatusRow() override;
    void setColours(int foreground, int background) override;
    void clearScreen() override;
    // A column past the width (width + 1) is the spot after a full row:
    // the next character goes to the start of the next row. cursorColumn()
    // reports that spot the same way, so a position read there and moved
    // back to later is exact.
    void moveCursor(int row, int column) override;
    void moveCursorInRow(int column) override;
    void hideCursor() override;
    int cursorRow() const override { return row_; }
    int cursorColumn() const override { return column_; }
    // On the status row, text stops at column 79 so the row never wraps.
    void writeText(std::string_view cp437) override;
    void writeUtf8(std::string_view utf8) override;
    void writeLineEnd() override;
    void tabTo(int column) override;
    void beep() override;
    void waitKey() override;
    int pollKey() override;
    void flush() override;

    // Puts the terminal back to normal: whole-screen scrolling, its own
    // colours, the cursor shown and at the end of the last row, so that the
    // shell's prompt comes on a new row below everything; then the
    // keyboard's settings. The screen stays as it is. Idempotent.
    void restore();
    // The bytes restore() sends, for a restore from a signal handler.
    std::string restoreSequence() const;
    // The bytes that set the terminal up again after a stop (the scrolling
    // area, the hidden cursor), for a signal handler; resume() does the rest.
    std::string setupSequence() const;

    // The number of columns drawn: 80, or the terminal's if narrower.
    int width() const { return visible_; }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    // What may wait while held; more is dropped.
    static constexpr std::size_t kHeldLimit = 1024 * 1024;
    static constexpr int kWidth = 80;
    static constexpr int kLastStatusColumn = 79;

    int bottomRow() const { return reserved_ ? rows_ - 1 : rows_; }
    bool onStatusRow() const { return reserved_ && row_ == rows_; }
    void send(std::string_view bytes);
    void sendCursorPosition();
    std::string colourSequence() const;
    void sendColours();
    void newRow();
    void flushIfFull();
    void setSize(int terminalRows, int terminalColumns);
    // Appends the visible part of text that stands at columns column_ on.
    void appendVisible(std::string_view cp437);
    // The status row's cells, drawn again in its colours.
    std::string statusRowSequence() const;

    ByteSink& out_;
    Keyboard* keyboard_;
    int rows_ = 25;
    int terminalColumns_ = 80;
    int visible_ = 80;
    int statusWidth_ = 79;
    const bool colour_;
    std::string buffer_;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = LightGrey;
    int background_ = Black;
    bool reserved_ = false;
    bool cursorHidden_ = false;
    bool held_ = false;
    // The status row's cells (columns 1 to 79) and their colours.
    std::string statusCells_ = std::string(kLastStatusColumn, ' ');
    int statusForeground_ = LightGrey;
    int statusBackground_ = Black;
    bool statusDrawn_ = false;
    // Something was sent since the last restore, so there is state to undo.
    bool touched_ = false;
};

// The SGR parameters of a PC palette colour: 30-37 or 90-97 for the
// foreground, 40-47 or 100-107 for the background.
int sgrForeground(int pcColour);
int sgrBackground(int pcColour);

}  // namespace pellux
