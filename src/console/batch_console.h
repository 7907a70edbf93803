#pragma once
// Batch mode: the console as plain text on a stream (standard output that is
// a file, a pipe or a dumb terminal). The stream gets exactly the text of the
// scrolling rows in UTF-8, one "\n" per line end; no clear screen, colours,
// cursor moves, status line or bell. Lines are never broken.
#include <string>

#include "files/byte_stream.h"
#include "console/console.h"
#include "console/keyboard.h"

namespace pellux {

class BatchConsole : public Console {
public:
    // keyboard may be null (standard input is no terminal); it is not owned.
    BatchConsole(ByteSink& out, Keyboard* keyboard);
    // Writes what is still buffered; a failure then is dropped.
    ~BatchConsole() override;

    bool screenMode() const override { return false; }
    bool hasKeyboard() const override { return keyboard_ != nullptr; }
    int statusRow() const override { return kStatusRow; }

    void setTextMode() override {}
    void reserveStatusRow() override {}
    void setColours(int, int) override {}
    void clearScreen() override {}
    // Moving to the status row makes the text that follows the status line,
    // which batch mode drops; moving to any other row takes it back to the
    // stream. The column is not changed.
    void moveCursor(int row, int column) override;
    void moveCursorInRow(int) override {}
    void hideCursor() override {}
    // The row counts line ends like a screen that scrolls: it stops at the
    // last scrolling row. The column counts the characters since the last
    // line end, from 1.
    int cursorRow() const override;
    int cursorColumn() const override;
    void writeText(std::string_view cp437) override;
    void writeUtf8(std::string_view utf8) override;
    void writeLineEnd() override;
    void tabTo(int column) override;
    void beep() override {}
    void waitKey() override;
    int pollKey() override;
    void flush() override;

private:
    static constexpr int kStatusRow = 25;
    static constexpr std::size_t kBufferSize = 64 * 1024;

    void flushIfFull();

    ByteSink& out_;
    Keyboard* keyboard_;
    std::string buffer_;
    int row_ = 1;
    int column_ = 1;
    int statusColumn_ = 1;
    bool onStatusRow_ = false;
};

}  // namespace pellux
