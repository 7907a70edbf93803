#include "console/batch_console.h"

#include <algorithm>
#include <limits>

#include "console/cp437.h"
#include "files/text_files.h"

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
        statusColumn_ = advancedColumn(statusColumn_, cp437.size());
        return;
    }
    column_ = advancedColumn(column_, cp437.size());
    // A piece at a time: the echo of a long line is not held whole.
    while (!cp437.empty()) {
        const std::size_t piece = std::min(cp437.size(), kBufferSize);
        appendCp437AsUtf8(buffer_, cp437.substr(0, piece));
        cp437.remove_prefix(piece);
        flushIfFull();
    }
}

void BatchConsole::writeUtf8(std::string_view utf8) {
    int characters = 0;
    for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (onStatusRow_) {
        statusColumn_ += characters;
        return;
    }
    buffer_.append(utf8);
    column_ += characters;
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
