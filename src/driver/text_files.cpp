/*
 * Reads source text line by line and writes output text, both through 64 KB buffers. SourceFile
 * takes chunks from its ByteSource, drops NULs, expands tabs and ends the text at 1AH; rewind
 * starts it over for another reading. TextFile gathers text and tracks the output column, handing
 * the buffer to its ByteSink once a chunk is full and again on close.
 */
#include "driver/text_files.h"

#include <cstdint>
#include <cstring>

#include "driver/environment_error.h"

namespace pellux {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;
// Outside 0 to 255, so no byte can be taken for it.
constexpr int kEndOfText = -1;
}  // namespace

SourceFile::SourceFile(std::unique_ptr<ByteSource> source, std::string name)
    : source_(std::move(source)), name_(std::move(name)), buffer_(kReadChunk) {}

// Called only when the buffer is used up, as it overwrites it. Once the end is reached it stays
// reached until rewind.
bool SourceFile::fill() {
    if (ended_) return false;
    position_ = 0;
    filled_ = source_->read(buffer_.data(), buffer_.size());
    if (filled_ == 0) ended_ = true;
    return filled_ > 0;
}

// Returns the next byte without consuming it, though NULs before it are consumed.
int SourceFile::peekByte() {
    for (;;) {
        if (position_ == filled_ && !fill()) return kEndOfText;
        // Unsigned, or a byte FFH would become -1 and read as the end of the text.
        unsigned char c = static_cast<unsigned char>(buffer_[position_]);
        if (c == 0x00) {
            ++position_;
            continue;
        }
        if (c == 0x1A) {
            // Nothing from here on is source text.
            ended_ = true;
            position_ = filled_ = 0;
            return kEndOfText;
        }
        return c;
    }
}

bool SourceFile::atEnd() { return peekByte() == kEndOfText; }

namespace {

// Bytes that end a run of ordinary text: line ends, NUL, 1AH and the tab.
struct StopBytes {
    bool stops[256] = {};
    constexpr StopBytes() { stops[0x0D] = stops[0x0A] = stops[0x00] = stops[0x1A] = stops[0x09] = true; }
};
constexpr StopBytes kStopBytes;

// The first stop byte in [p, end), or end. Every stop byte is below 20H, so
// eight bytes with none below 20H are skipped at once.
const char* endOfRun(const char* p, const char* end) {
    for (;;) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // Nonzero when some byte is below 20H: 09H - 20H gives E9H with the high bit set.
            // ~word rules out bytes from 80H up, such as C1H, which gives A1H.
            if ((word - 0x2020202020202020ull) & ~word & 0x8080808080808080ull) break;
            p += 8;
        }
        // Control characters that are not stop bytes, such as 01H, also break the fast loop; they
        // are stepped over here as ordinary text.
        if (p == end || kStopBytes.stops[static_cast<unsigned char>(*p)]) return p;
        ++p;
    }
}

}  // namespace

bool SourceFile::readLine(std::string& line) {
    line.clear();
    // Tells the end of the text from an empty line, which returns true.
    if (peekByte() == kEndOfText) return false;
    for (;;) {
        // A last line without a line end still counts as a line.
        if (position_ == filled_ && !fill()) return true;
        const char* begin = buffer_.data() + position_;
        const char* end = buffer_.data() + filled_;
        const char* p = endOfRun(begin, end);
        line.append(begin, p);
        position_ += static_cast<std::size_t>(p - begin);
        if (p == end) continue;
        char c = *p;
        if (c == '\t') {
            // Tabs stop at columns 9, 17, 25, ... of the line without NULs.
            line.append(8 - line.size() % 8, ' ');
            ++position_;
            continue;
        }
        if (c == '\0') {
            ++position_;
            continue;
        }
        if (c == '\x1A') {
            peekByte();  // ends the text
            return true;
        }
        ++position_;
        // CR, LF and CR LF each end one line. The peek may refill the buffer, so a pair split
        // between two chunks is still taken as one.
        if (c == '\r' && peekByte() == '\n') ++position_;
        return true;
    }
}

void SourceFile::rewind() {
    source_->rewind();
    position_ = filled_ = 0;
    ended_ = false;
}

TextFile::TextFile(std::unique_ptr<ByteSink> sink, std::string name)
    : sink_(std::move(sink)), name_(std::move(name)) {
    buffer_.reserve(kWriteChunk + 256);
}

TextFile::~TextFile() { closeQuietly(); }

void TextFile::flushBuffer() {
    if (buffer_.empty()) return;
    std::string pending;
    // Emptied before the write, so that a write that throws does not leave the same bytes to be
    // written again.
    pending.swap(buffer_);
    buffer_.reserve(kWriteChunk + 256);
    sink_->write(pending.data(), pending.size());
}

void TextFile::writeText(std::string_view text) {
    buffer_.append(text);
    // Text is expected to hold no line ends, since only writeLineEnd and writeLine set the column
    // back to 1.
    column_ += static_cast<int>(text.size());
    if (buffer_.size() >= kWriteChunk) flushBuffer();
}

void TextFile::writeChar(char c) {
    buffer_.push_back(c);
    ++column_;
    if (buffer_.size() >= kWriteChunk) flushBuffer();
}

void TextFile::writeLineEnd() {
    buffer_.append("\r\n");
    column_ = 1;
    if (buffer_.size() >= kWriteChunk) flushBuffer();
}

void TextFile::writeLine(std::string_view first, std::string_view second) {
    buffer_.append(first).append(second).append("\r\n", 2);
    column_ = 1;
    if (buffer_.size() >= kWriteChunk) flushBuffer();
}

void TextFile::tabTo(int column) {
    if (column < 1) column = 1;
    // A column already passed is reached on a new line: from column 30, tabTo(10) writes a line
    // end and nine blanks.
    if (column_ > column) writeLineEnd();
    if (column > column_) {
        buffer_.append(static_cast<std::size_t>(column - column_), ' ');
        column_ = column;
        if (buffer_.size() >= kWriteChunk) flushBuffer();
    }
}

void TextFile::close() {
    if (closed_) return;
    // Set first, so that after a failed flush the destructor does not try again.
    closed_ = true;
    flushBuffer();
    sink_->close();
}

void TextFile::closeQuietly() {
    if (closed_) return;
    try {
        close();
    } catch (const EnvironmentError&) {
        // Already failing: keep what could be written.
    }
}

}  // namespace pellux
