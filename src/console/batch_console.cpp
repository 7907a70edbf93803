#include "console/batch_console.h"

#include <algorithm>

#include "console/cp437.h"

namespace pellux {

BatchConsole::BatchConsole(ByteSink& out, Keyboard* keyboard) : out_(out), keyboard_(keyboard) {
    buffer_.reserve(kBufferSize + kBufferSize / 2);
}

BatchConsole::~BatchConsole() {
    try {
        flush();
    } catch (...) {
        // Nothing is left to tell it to; the caller flushes to see failures.
    }
}

void BatchConsole::moveCursor(int row, int column) {
    onStatusRow_ = row == kStatusRow;
    if (onStatusRow_) statusColumn_ = std::max(column, 1);
}

int BatchConsole::cursorRow() const { return onStatusRow_ ? kStatusRow : row_; }

int BatchConsole::cursorColumn() const { return onStatusRow_ ? statusColumn_ : column_; }

void BatchConsole::writeText(std::string_view cp437) {
    if (onStatusRow_) {
        statusColumn_ += static_cast<int>(cp437.size());
        return;
    }
    appendCp437AsUtf8(buffer_, cp437);
    column_ += static_cast<int>(cp437.size());
    flushIfFull();
}

void BatchConsole::writeLineEnd() {
    if (onStatusRow_) return;
    buffer_ += '\n';
    column_ = 1;
    row_ = std::min(row_ + 1, kStatusRow - 1);
    flushIfFull();
}

void BatchConsole::tabTo(int column) {
    column = std::max(column, 1);
    if (onStatusRow_) {
        statusColumn_ = std::max(statusColumn_, column);
        return;
    }
    if (column_ > column) writeLineEnd();
    buffer_.append(static_cast<std::size_t>(column - column_), ' ');
    column_ = column;
    flushIfFull();
}

void BatchConsole::waitKey() {
    flush();
    if (keyboard_ != nullptr) keyboard_->waitKey();
}

int BatchConsole::pollKey() { return keyboard_ != nullptr ? keyboard_->pollKey() : kNoKey; }

void BatchConsole::flushIfFull() {
    if (buffer_.size() >= kBufferSize) flush();
}

void BatchConsole::flush() { writeAndEmpty(out_, buffer_); }

}  // namespace pellux
