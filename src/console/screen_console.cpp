#include "console/screen_console.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"

namespace pellux {
namespace {

// The ANSI colour number of each of the PC's eight base colours (the PC
// orders blue, green, red as bits 0-2; ANSI orders red, green, blue).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

int sgrForeground(int pcColour) {
    const int c = pcColour & 15;
    return (c < 8 ? 30 : 90) + kAnsiOfPc[static_cast<std::size_t>(c & 7)];
}

int sgrBackground(int pcColour) { return sgrForeground(pcColour) + 10; }

ScreenConsole::ScreenConsole(ByteSink& out, int terminalRows, int terminalColumns, bool colour,
                             Keyboard* keyboard)
    : out_(out),
      keyboard_(keyboard),
      rows_(std::max(terminalRows, 2)),
      terminalColumns_(std::max(terminalColumns, 2)),
      width_(std::min(terminalColumns_, 80)),
      statusWidth_(std::min(kLastStatusColumn, width_ - 1)),
      colour_(colour) {
    buffer_.reserve(kBufferSize + kBufferSize / 2);
}

ScreenConsole::~ScreenConsole() {
    try {
        restore();
    } catch (...) {
        // The terminal is gone; nothing is left to tell.
    }
}

void ScreenConsole::send(std::string_view bytes) {
    buffer_.append(bytes);
    touched_ = true;
}

void ScreenConsole::sendCursorPosition() {
    std::string s = "\x1b[";
    appendNumber(s, row_);
    s += ';';
    appendNumber(s, std::min(column_, width_));
    s += 'H';
    send(s);
}

void ScreenConsole::sendColours() {
    if (!colour_) return;
    std::string s = "\x1b[";
    appendNumber(s, sgrForeground(foreground_));
    s += ';';
    appendNumber(s, sgrBackground(background_));
    s += 'm';
    send(s);
}

void ScreenConsole::setTextMode() {
    foreground_ = LightGrey;
    background_ = Black;
    send("\x1b[0m");
}

void ScreenConsole::reserveStatusRow() {
    reserved_ = true;
    std::string s = "\x1b[1;";
    appendNumber(s, rows_ - 1);
    s += 'r';
    send(s);
    // Setting the region homes the terminal's cursor; put it back.
    sendCursorPosition();
}

void ScreenConsole::setColours(int foreground, int background) {
    foreground_ = foreground;
    background_ = background;
    sendColours();
}

void ScreenConsole::clearScreen() {
    sendColours();
    send("\x1b[2J\x1b[H");
    row_ = 1;
    column_ = 1;
}

void ScreenConsole::moveCursor(int row, int column) {
    row_ = std::clamp(row, 1, rows_);
    column_ = std::clamp(column, 1, width_ + 1);
    sendCursorPosition();
}

void ScreenConsole::moveCursorInRow(int column) { moveCursor(row_, column); }

void ScreenConsole::hideCursor() { send("\x1b[?25l"); }

void ScreenConsole::newRow() {
    send("\r\n");
    row_ = std::min(row_ + 1, bottomRow());
    column_ = 1;
}

void ScreenConsole::writeText(std::string_view cp437) {
    if (cp437.empty()) return;
    touched_ = true;
    if (onStatusRow()) {
        if (column_ > statusWidth_) return;
        const std::size_t room = static_cast<std::size_t>(statusWidth_ - column_ + 1);
        const std::string_view shown = cp437.substr(0, room);
        appendCp437AsUtf8(buffer_, shown);
        column_ += static_cast<int>(shown.size());
        return;
    }
    while (!cp437.empty()) {
        if (column_ > width_) newRow();
        const std::size_t room = static_cast<std::size_t>(width_ - column_ + 1);
        const std::string_view part = cp437.substr(0, room);
        appendCp437AsUtf8(buffer_, part);
        column_ += static_cast<int>(part.size());
        cp437.remove_prefix(part.size());
    }
    flushIfFull();
}

void ScreenConsole::writeLineEnd() {
    if (onStatusRow()) {
        // A line feed here would leave the status row; only go back.
        send("\r");
        column_ = 1;
        return;
    }
    newRow();
    flushIfFull();
}

void ScreenConsole::tabTo(int column) {
    const int last = onStatusRow() ? statusWidth_ + 1 : width_ + 1;
    column = std::clamp(column, 1, last);
    if (column_ > column) writeLineEnd();
    if (column_ < column) {
        buffer_.append(static_cast<std::size_t>(column - column_), ' ');
        touched_ = true;
        column_ = column;
    }
}

void ScreenConsole::beep() { send("\a"); }

void ScreenConsole::waitKey() {
    flush();
    if (keyboard_ != nullptr) keyboard_->waitKey();
}

int ScreenConsole::pollKey() { return keyboard_ != nullptr ? keyboard_->pollKey() : kNoKey; }

void ScreenConsole::flushIfFull() {
    if (buffer_.size() >= kBufferSize) flush();
}

void ScreenConsole::flush() { writeAndEmpty(out_, buffer_); }

std::string ScreenConsole::restoreSequence() const {
    // A blank in the terminal's own colours in the very last cell leaves
    // the terminal waiting to wrap: the screen stays as it is, and whatever
    // comes next (the shell's prompt) starts on a new row below the status
    // row instead of over it.
    std::string s = "\x1b[0m\x1b[r\x1b[?25h\x1b[";
    appendNumber(s, rows_);
    s += ';';
    appendNumber(s, terminalColumns_);
    s += "H ";
    return s;
}

void ScreenConsole::restore() {
    // The keyboard comes back even when the terminal cannot be written.
    struct KeyboardBack {
        Keyboard* keyboard;
        ~KeyboardBack() {
            if (keyboard != nullptr) keyboard->restore();
        }
    } keyboardBack{keyboard_};
    if (touched_) {
        buffer_ += restoreSequence();
        touched_ = false;
        reserved_ = false;
        row_ = rows_;
        column_ = 1;
    }
    flush();
}

}  // namespace pellux
