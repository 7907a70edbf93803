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

ScreenConsole::ScreenConsole(ByteSink& out, int terminalRows, int terminalColumns, bool colour, Keyboard* keyboard)
    : out_(out), keyboard_(keyboard), colour_(colour) {
    setSize(terminalRows, terminalColumns);
    buffer_.reserve(kBufferSize + kBufferSize / 2);
}

ScreenConsole::~ScreenConsole() {
    try {
        restore();
    } catch (...) {
        // The terminal is gone; nothing is left to tell.
    }
}

void ScreenConsole::setSize(int terminalRows, int terminalColumns) {
    rows_ = std::max(terminalRows, 2);
    terminalColumns_ = std::max(terminalColumns, 2);
    visible_ = std::min(terminalColumns_, kWidth);
    // The status row never reaches the last column, so it never wraps.
    statusWidth_ = std::min(kLastStatusColumn, visible_ - 1);
}

void ScreenConsole::send(std::string_view bytes) {
    buffer_.append(bytes);
    touched_ = true;
}

void ScreenConsole::sendCursorPosition() {
    touched_ = true;
    if (held_) return;  // positions are set afresh on resume
    std::string s = "\x1b[";
    appendNumber(s, row_);
    s += ';';
    appendNumber(s, std::min(column_, visible_));
    s += 'H';
    send(s);
}

std::string ScreenConsole::colourSequence() const {
    if (!colour_) return {};
    std::string s = "\x1b[";
    appendNumber(s, sgrForeground(foreground_));
    s += ';';
    appendNumber(s, sgrBackground(background_));
    s += 'm';
    return s;
}

void ScreenConsole::sendColours() {
    if (colour_) send(colourSequence());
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
    statusCells_.assign(static_cast<std::size_t>(kLastStatusColumn), ' ');
    statusDrawn_ = false;
}

void ScreenConsole::moveCursor(int row, int column) {
    row_ = std::clamp(row, 1, rows_);
    column_ = std::clamp(column, 1, kWidth + 1);
    sendCursorPosition();
}

void ScreenConsole::moveCursorInRow(int column) { moveCursor(row_, column); }

void ScreenConsole::hideCursor() {
    cursorHidden_ = true;
    send("\x1b[?25l");
}

void ScreenConsole::newRow() {
    send("\r\n");
    row_ = std::min(row_ + 1, bottomRow());
    column_ = 1;
}

void ScreenConsole::appendVisible(std::string_view cp437) {
    const int last = onStatusRow() ? statusWidth_ : visible_;
    if (column_ > last || (held_ && onStatusRow())) return;
    const std::size_t room = static_cast<std::size_t>(last - column_ + 1);
    appendCp437AsUtf8(buffer_, cp437.substr(0, room));
}

void ScreenConsole::writeText(std::string_view cp437) {
    if (cp437.empty()) return;
    touched_ = true;
    if (onStatusRow()) {
        if (column_ > kLastStatusColumn) return;
        const std::size_t room = static_cast<std::size_t>(kLastStatusColumn - column_ + 1);
        const std::string_view shown = cp437.substr(0, room);
        statusCells_.replace(static_cast<std::size_t>(column_ - 1), shown.size(), shown);
        statusForeground_ = foreground_;
        statusBackground_ = background_;
        statusDrawn_ = true;
        appendVisible(shown);
        column_ += static_cast<int>(shown.size());
        return;
    }
    while (!cp437.empty()) {
        if (column_ > kWidth) newRow();
        const std::size_t room = static_cast<std::size_t>(kWidth - column_ + 1);
        const std::string_view part = cp437.substr(0, room);
        appendVisible(part);
        column_ += static_cast<int>(part.size());
        cp437.remove_prefix(part.size());
    }
    flushIfFull();
}

void ScreenConsole::writeUtf8(std::string_view utf8) {
    // Character by character, each with its continuation bytes.
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 1;
        while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80) ++length;
        const std::string_view character = utf8.substr(i, length);
        i += length;
        touched_ = true;
        if (onStatusRow()) {
            if (column_ > kLastStatusColumn) return;
            if (!held_ && column_ <= statusWidth_) buffer_.append(character);
            ++column_;
            continue;
        }
        if (column_ > kWidth) newRow();
        if (column_ <= visible_) buffer_.append(character);
        ++column_;
    }
    flushIfFull();
}

void ScreenConsole::writeLineEnd() {
    if (onStatusRow()) {
        // A line feed here would leave the status row; only go back.
        if (!held_) send("\r");
        column_ = 1;
        return;
    }
    newRow();
    flushIfFull();
}

void ScreenConsole::tabTo(int column) {
    const int last = onStatusRow() ? kLastStatusColumn + 1 : kWidth + 1;
    column = std::clamp(column, 1, last);
    if (column_ > column) writeLineEnd();
    if (column_ < column) writeText(std::string(static_cast<std::size_t>(column - column_), ' '));
}

void ScreenConsole::beep() {
    if (!held_) send("\a");
}

void ScreenConsole::waitKey() {
    flush();
    if (keyboard_ != nullptr) keyboard_->waitKey();
}

int ScreenConsole::pollKey() { return keyboard_ != nullptr && !held_ ? keyboard_->pollKey() : kNoKey; }

void ScreenConsole::flushIfFull() {
    if (buffer_.size() >= kBufferSize) flush();
}

void ScreenConsole::flush() {
    if (held_) {
        // Text that waits for resume, up to a limit; beyond it the terminal
        // gets only what comes after.
        if (buffer_.size() > kHeldLimit) buffer_.clear();
        return;
    }
    writeAndEmpty(out_, buffer_);
}

std::string ScreenConsole::statusRowSequence() const {
    if (!reserved_ || !statusDrawn_) return {};
    std::string s = "\x1b[";
    appendNumber(s, rows_);
    s += ";1H";
    if (colour_) {
        s += "\x1b[";
        appendNumber(s, sgrForeground(statusForeground_));
        s += ';';
        appendNumber(s, sgrBackground(statusBackground_));
        s += 'm';
    }
    appendCp437AsUtf8(s, std::string_view(statusCells_).substr(0, static_cast<std::size_t>(statusWidth_)));
    // The rest of the row in the text colours, so nothing of before is left.
    s += colourSequence();
    s += "\x1b[K";
    return s;
}

void ScreenConsole::resize(int terminalRows, int terminalColumns) {
    const int oldRows = rows_;
    setSize(terminalRows, terminalColumns);
    row_ = std::min(row_, bottomRow());
    if (!touched_ || held_) return;  // resume sets the terminal up for the new size
    std::string s = colourSequence();
    if (reserved_) {
        if (rows_ > oldRows) {
            // The old status row now lies in the scrolling area: blank it.
            s += "\x1b[";
            appendNumber(s, oldRows);
            s += ";1H\x1b[2K";
        }
        s += "\x1b[1;";
        appendNumber(s, rows_ - 1);
        s += 'r';
    }
    s += statusRowSequence();
    send(s);
    sendColours();
    sendCursorPosition();
}

void ScreenConsole::holdOutput() { held_ = true; }

void ScreenConsole::resume() {
    held_ = false;
    if (!touched_) return;
    std::string s;
    if (reserved_) {
        s += "\x1b[1;";
        appendNumber(s, rows_ - 1);
        s += 'r';
    }
    // A fresh last scrolling row, below whatever the shell wrote meanwhile.
    s += "\x1b[";
    appendNumber(s, bottomRow());
    s += ";1H\n";
    s += colourSequence();
    if (cursorHidden_) s += "\x1b[?25l";
    buffer_.insert(0, s);
    // What waited is written from there; its line ends leave the cursor on
    // the last scrolling row.
    row_ = bottomRow();
    send(statusRowSequence());
    sendColours();
    sendCursorPosition();
}

std::string ScreenConsole::setupSequence() const {
    std::string s;
    if (reserved_) {
        s += "\x1b[1;";
        appendNumber(s, rows_ - 1);
        s += 'r';
    }
    if (cursorHidden_) s += "\x1b[?25l";
    return s;
}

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
    if (held_) {
        // Not the terminal's foreground: it was given back when the run
        // stopped, and nothing more is drawn.
        buffer_.clear();
        touched_ = false;
        return;
    }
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
