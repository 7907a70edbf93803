#pragma once
// Text files of the run: the source, read line by line, and the three
// outputs, written as lines ended by CR LF with a current column each.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_stream.h"

namespace pellux {

// The column after count more characters of text; past the int range it
// stays at its end (tab stops read it, and any column there is "past").
inline int advancedColumn(int column, std::size_t count) {
    constexpr auto kLast = static_cast<std::size_t>(std::numeric_limits<int>::max());
    const auto from = static_cast<std::size_t>(column);
    return count >= kLast - from ? std::numeric_limits<int>::max() : static_cast<int>(from + count);
}

// Reads source lines. CR LF, a lone CR and a lone LF each end a line (CR LF
// counts once); NUL bytes are dropped; a 1AH byte ends the source; a last
// line without a line end is read like any other; lines have any length.
// Tabs become blanks up to columns 9, 17, 25, ... (NULs count no column).
class SourceFile {
public:
    SourceFile(std::unique_ptr<ByteSource> source, std::string name);

    // The next line without its line end; false when no line is left.
    bool readLine(std::string& line);
    // readLine without the copy: a view valid until the next read, of the
    // read buffer where the line lies there whole with no tab, NUL or 1AH
    // byte, else of the line as formed.
    bool takeLine(std::string_view& line);
    // True when nothing is left to read after the line just read.
    bool atEnd();
    // The next line as it stands in the read buffer, tabs and all, when it
    // lies there whole with its line end and holds no NUL or 1AH byte; the
    // length of the line end goes to lineEnd. False otherwise.
    bool peekWholeLine(std::string_view& text, std::size_t& lineEnd) const;
    // Passes over the line that peekWholeLine showed, as readLine would.
    void skipWholeLine(std::string_view text, std::size_t lineEnd) { position_ += text.size() + lineEnd; }
    // Reads again from the first byte.
    void rewind();
    // See ByteSource::changedSinceOpened.
    bool changedSinceOpened() { return source_->changedSinceOpened(); }
    // Called before every read from the file (a buffer full at a time, so
    // also while long runs of NUL bytes are passed over); it may throw to
    // end the reading.
    void setBeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }
    // Where bytes [first, end) of the line just read, as readLine gave it
    // (tabs expanded, NULs dropped), lie in the line as the file holds it:
    // [rawFirst, rawEnd), NUL bytes counted. False where that part of the
    // line is no longer at hand (beyond its first kKeptOfLine bytes when
    // the line spans two reads) or lies beyond the line.
    bool rawColumns(std::size_t first, std::size_t end, std::size_t& rawFirst, std::size_t& rawEnd) const;
    static constexpr std::size_t kKeptOfLine = 4096;

private:
    // The next byte that is not NUL, or -1 at the end of the text.
    int peekByte() {
        if (position_ < filled_) {
            const unsigned char c = static_cast<unsigned char>(buffer_[position_]);
            if (c != 0x00 && c != 0x1A) return c;
        }
        return peekByteSlowly();
    }
    // The rare and the once-a-buffer steps stay calls (noinline) where a
    // caller flattens readLine into its loop, keeping that loop small.
    [[gnu::noinline]] int peekByteSlowly();
    [[gnu::noinline]] bool fill();
    // peekWholeLine, or with tabsStop a line with a tab is not whole either.
    template <bool tabsStop>
    bool findWholeLine(std::string_view& text, std::size_t& lineEnd) const;
    // Expands a stretch of the line being read onto its first length bytes
    // in expanded_; true when the line ended there.
    bool formStretch(std::size_t& length);
    // takeLine's way for a line that is not whole in the buffer or must be
    // formed.
    [[gnu::noinline]] bool takeFormedLine(std::string_view& line);
    // Keeps the first bytes of the line being read before a read replaces them.
    void carryLineStart();
    // The rest of a line longer than kLongLine, read into line with the
    // length bytes that expanded_ holds of it.
    [[gnu::noinline]] void readLongLine(std::string& line, std::size_t length);
    // The expanded length of the line that has length bytes so far, counted
    // on to its end from the read position.
    std::size_t measureLine(std::size_t length);
    // Where the line being read goes on in expanded_, with room for `more` bytes.
    char* roomInLine(std::size_t length, std::size_t more) {
        if (expanded_.size() < length + more) growLine(length + more);
        return expanded_.data() + length;
    }
    [[gnu::noinline]] void growLine(std::size_t needed);
    // Passes over the line end or 1AH byte that stopped a line.
    void takeLineEnd(char stop);

    std::unique_ptr<ByteSource> source_;
    std::string name_;
    std::vector<char> buffer_;
    std::vector<char> expanded_;  // the line being read, tabs expanded
    std::string longLine_;        // takeLine's line when longer than expanded_ takes
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    // The offset in the file of buffer_[0].
    std::uint64_t consumed_ = 0;
    bool ended_ = false;
    std::function<void()> beforeRead_;
    // Where the line read last starts in buffer_; kCarried when a read
    // replaced its first bytes, which carried_ keeps (the file goes on at
    // buffer_[0] while carriedWhole_), kLost when they are gone.
    static constexpr std::size_t kCarried = std::numeric_limits<std::size_t>::max() - 1;
    static constexpr std::size_t kLost = std::numeric_limits<std::size_t>::max();
    std::size_t lineAt_ = kLost;
    std::string carried_;
    bool carriedWhole_ = false;
};

// A text file being written, with its own current column (1-based).
class TextFile {
public:
    TextFile(std::unique_ptr<ByteSink> sink, std::string name);
    ~TextFile();

    void writeText(std::string_view text);
    void writeChar(char c);
    void writeLineEnd();
    // writeText(first), writeText(second), writeLineEnd() in one step.
    void writeLine(std::string_view first, std::string_view second);
    // A line formed in place: fill(out) writes at most maxSize bytes from
    // out and returns their end; the line end follows.
    template <typename Fill>
    void writeLineFormed(std::size_t maxSize, Fill fill) {
        if (maxSize + 2 > kWriteChunk - used_) flushBuffer();
        if (maxSize + 2 > kWriteChunk) {
            std::string text(maxSize, '\0');
            text.resize(static_cast<std::size_t>(fill(text.data()) - text.data()));
            writeLine(text, {});
            return;
        }
        char* const start = buffer_.get() + used_;
        char* end = fill(start);
        end[0] = '\r';
        end[1] = '\n';
        used_ += static_cast<std::size_t>(end + 2 - start);
        column_ = 1;
    }
    // Blanks up to the column; a line end first when already past it.
    void tabTo(int column);
    int column() const { return column_; }
    // Writes what is buffered and closes the file; throws on failure.
    void close();
    // close(), then puts an output made by FileSystem::createReplacing in
    // place under its name; throws on failure.
    void commit();
    // Closes without throwing, keeping what was written (used on the way out
    // after another failure).
    void closeQuietly();
    const std::string& name() const { return name_; }

private:
    static constexpr std::size_t kWriteChunk = 64 * 1024;

    // Once per 64 KB: a call even where a caller inlines the writes.
    [[gnu::noinline]] void flushBuffer();
    void append(const char* data, std::size_t n);

    std::unique_ptr<ByteSink> sink_;
    std::string name_;
    std::unique_ptr<char[]> buffer_;  // kWriteChunk bytes, used_ of them in use
    std::size_t used_ = 0;
    int column_ = 1;
    bool closed_ = false;
};

}  // namespace pellux
