#pragma once
// Screen mode: the console on a real terminal, driven with ANSI/VT sequences.
// Rows and columns count from 1. The terminal's last row is the status row;
// once reserveStatusRow() has run, the rows above it are the scrolling area.
// The console keeps the cursor position itself: text that fills the width
// (80 columns, or fewer on a narrower terminal) goes on at the start of the
// next row by a line end the console sends, never by the terminal's own
// wrap. Everything is buffered and goes out in one write per flush().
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
    ScreenConsole(ByteSink& out, int terminalRows, int terminalColumns, bool colour,
                  Keyboard* keyboard);
    // Runs restore(); a failure then is dropped.
    ~ScreenConsole() override;
    ScreenConsole(const ScreenConsole&) = delete;
    ScreenConsole& operator=(const ScreenConsole&) = delete;

    bool screenMode() const override { return true; }
    bool hasKeyboard() const override { return keyboard_ != nullptr; }
    int statusRow() const override { return rows_; }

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

    // The number of columns text uses: 80, or the terminal's if narrower.
    int width() const { return width_; }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    static constexpr int kLastStatusColumn = 79;

    int bottomRow() const { return reserved_ ? rows_ - 1 : rows_; }
    bool onStatusRow() const { return reserved_ && row_ == rows_; }
    void send(std::string_view bytes);
    void sendCursorPosition();
    void sendColours();
    void newRow();
    void flushIfFull();

    ByteSink& out_;
    Keyboard* keyboard_;
    const int rows_;
    const int terminalColumns_;
    const int width_;
    const int statusWidth_;
    const bool colour_;
    std::string buffer_;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = LightGrey;
    int background_ = Black;
    bool reserved_ = false;
    // Something was sent since the last restore, so there is state to undo.
    bool touched_ = false;
};

// The SGR parameters of a PC palette colour: 30-37 or 90-97 for the
// foreground, 40-47 or 100-107 for the background.
int sgrForeground(int pcColour);
int sgrBackground(int pcColour);

}  // namespace pellux
