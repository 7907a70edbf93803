#include "files/text_files.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "files/environment_error.h"

namespace pellux {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kEndOfText = -1;
// The most source bytes copied between two checks of the room for them.
constexpr std::size_t kStretch = 4096;
// A line longer than this is measured before it is read (see readLongLine).
constexpr std::size_t kLongLine = 1024 * 1024;
constexpr char kBlanks[] = "                                ";
}  // namespace

SourceFile::SourceFile(std::unique_ptr<ByteSource> source, std::string name)
    : source_(std::move(source)), name_(std::move(name)), buffer_(kReadChunk) {}

bool SourceFile::fill() {
    if (ended_) return false;
    if (beforeRead_) beforeRead_();
    carryLineStart();
    consumed_ += filled_;
    position_ = 0;
    filled_ = source_->read(buffer_.data(), buffer_.size());
    if (filled_ == 0) ended_ = true;
    return filled_ > 0;
}

int SourceFile::peekByteSlowly() {
    for (;;) {
        if (position_ == filled_ && !fill()) return kEndOfText;
        unsigned char c = static_cast<unsigned char>(buffer_[position_]);
        if (c == 0x00) {
            ++position_;
            continue;
        }
        if (c == 0x1A) {
            // Nothing from here on is source text.
            ended_ = true;
            carryLineStart();
            carriedWhole_ = false;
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

// The high bit of the first byte below 20H in word (every stop byte is one)
// is the lowest set bit in memory order; later bits may be false alarms.
std::uint64_t bytesBelowBlank(std::uint64_t word) {
    return (word - 0x2020202020202020ull) & ~word & 0x8080808080808080ull;
}

std::size_t firstFlaggedByte(std::uint64_t flags) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(flags) / 8);
    return static_cast<std::size_t>(std::countl_zero(flags) / 8);
}

}  // namespace

void SourceFile::growLine(std::size_t needed) { expanded_.resize(std::max(needed, 2 * expanded_.size())); }

namespace {

// Where copying a stretch of the buffer stopped: at a line end or 1AH byte
// (stop), or at the stretch's end.
struct Copied {
    const char* p;
    char* out;
};

// Copies the sixteen bytes at p to out; how many of them come before the
// first byte below 20H (16 when none does).
inline std::size_t copyBlock(const char* p, char* out) {
#if defined(__SSE2__)
    // A byte is below 20H when its minimum with 1FH is itself.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const int controls = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
    return controls == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(controls)));
#else
    std::uint64_t words[2];
    std::memcpy(words, p, 16);
    std::memcpy(out, words, 16);
    if (const std::uint64_t flags = bytesBelowBlank(words[0]); flags != 0) return firstFlaggedByte(flags);
    const std::uint64_t flags = bytesBelowBlank(words[1]);
    return flags == 0 ? 16 : 8 + firstFlaggedByte(flags);
#endif
}

// Copies bytes from p up to end or the first line end or 1AH byte into out,
// tabs expanded to the next multiple of eight past base and NULs dropped.
// out has room for eight bytes a byte of the stretch, and one word more
// (sixteen bytes are written where sixteen are left).
inline Copied expandStretch(const char* p, const char* const end, const char* const base, char* out) {
    for (;;) {
        if (end - p >= 16) {
            const std::size_t ordinary = copyBlock(p, out);
            p += ordinary;
            out += ordinary;
            if (ordinary == 16) continue;
        } else if (end - p >= 8) {
            // Eight bytes at a time up to the first byte below 20H.
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            std::memcpy(out, &word, 8);
            const std::uint64_t flags = bytesBelowBlank(word);
            const std::size_t ordinary = flags == 0 ? 8 : firstFlaggedByte(flags);
            p += ordinary;
            out += ordinary;
            if (flags == 0) continue;
        } else if (p == end) {
            return {p, out};
        }
        const char c = *p;
        if (c == '\t') {
            // Tabs stop at columns 9, 17, 25, ... of the line without NULs.
            std::memcpy(out, "        ", 8);
            out += 8 - static_cast<std::size_t>(out - base) % 8;
            ++p;
        } else if (c == '\0') {
            ++p;
        } else if (kStopBytes.stops[static_cast<unsigned char>(c)]) {
            return {p, out};
        } else {
            *out++ = *p++;  // a control byte that is plain text
        }
    }
}

}  // namespace

inline bool SourceFile::formStretch(std::size_t& length) {
    const char* const p = buffer_.data() + position_;
    // A stretch of the buffer at a time, with room for it all in tabs
    // and for one word written past it.
    const char* const end = p + std::min(filled_ - position_, kStretch);
    char* const base = roomInLine(length, 8 * static_cast<std::size_t>(end - p) + 8) - length;
    const Copied copied = expandStretch(p, end, base, base + length);
    length = static_cast<std::size_t>(copied.out - base);
    position_ = static_cast<std::size_t>(copied.p - buffer_.data());
    if (copied.p == end) return false;
    takeLineEnd(*copied.p);
    return true;
}

bool SourceFile::readLine(std::string& line) {
    if (peekByte() == kEndOfText) {
        line.clear();
        return false;
    }
    lineAt_ = position_;
    // The line is formed in expanded_, then copied once.
    std::size_t length = 0;
    for (;;) {
        if (position_ == filled_ && !fill()) break;
        if (length >= kLongLine) {
            readLongLine(line, length);
            return true;
        }
        if (formStretch(length)) break;
    }
    line.assign(expanded_.data(), length);
    return true;
}

bool SourceFile::takeLine(std::string_view& line) {
    std::size_t lineEnd = 0;
    if (findWholeLine<true>(line, lineEnd)) {
        lineAt_ = position_;
        position_ += line.size() + lineEnd;
        return true;
    }
    return takeFormedLine(line);
}

bool SourceFile::takeFormedLine(std::string_view& line) {
    // As readLine, without the copy (readLine keeps a loop of its own: one
    // shared with it cost the classic pass, which flattens readLine).
    if (peekByte() == kEndOfText) {
        line = {};
        return false;
    }
    lineAt_ = position_;
    std::size_t length = 0;
    for (;;) {
        if (position_ == filled_ && !fill()) break;
        if (length >= kLongLine) {
            readLongLine(longLine_, length);
            line = longLine_;
            return true;
        }
        if (formStretch(length)) break;
    }
    line = std::string_view(expanded_.data(), length);
    return true;
}

// A line that grows by doubling in memory would be held twice while it is
// copied, and at up to twice its length: a long line is rather measured to
// its end, then read again, straight into a line of that size.
void SourceFile::readLongLine(std::string& line, std::size_t length) {
    const std::uint64_t resume = consumed_ + position_;
    const std::size_t total = measureLine(length);
    // The buffer is read again from resume: carried_ keeps the line's start.
    carryLineStart();
    carriedWhole_ = false;
    source_->seek(resume);
    consumed_ = resume;
    position_ = filled_ = 0;
    ended_ = false;
    line.clear();
    line.reserve(total);
    line.append(expanded_.data(), length);
    for (;;) {
        if (position_ == filled_ && !fill()) return;
        const char* const p = buffer_.data() + position_;
        const char* const end = p + std::min(filled_ - position_, kStretch);
        // Each stretch is expanded in expanded_ behind as many bytes as keep
        // the tab stops of the line, then appended.
        const std::size_t offset = line.size() % 8;
        char* const base = roomInLine(offset, 8 * static_cast<std::size_t>(end - p) + 8) - offset;
        const Copied copied = expandStretch(p, end, base, base + offset);
        line.append(base + offset, static_cast<std::size_t>(copied.out - base) - offset);
        position_ = static_cast<std::size_t>(copied.p - buffer_.data());
        if (copied.p != end) {
            takeLineEnd(*copied.p);
            return;
        }
    }
}

std::size_t SourceFile::measureLine(std::size_t length) {
    for (;;) {
        if (position_ == filled_ && !fill()) return length;
        const char* p = buffer_.data() + position_;
        const char* const end = buffer_.data() + filled_;
        while (p != end) {
            if (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                if (bytesBelowBlank(word) == 0) {
                    p += 8;
                    length += 8;
                    continue;
                }
            }
            const char c = *p++;
            if (c == '\r' || c == '\n' || c == '\x1A') return length;
            if (c == '\t') {
                length += 8 - length % 8;
            } else if (c != '\0') {
                ++length;
            }
        }
        position_ = filled_;
    }
}

void SourceFile::takeLineEnd(char stop) {
    if (stop == '\x1A') {
        peekByte();  // ends the text
        return;
    }
    ++position_;
    if (stop == '\r' && peekByte() == '\n') ++position_;
}

bool SourceFile::peekWholeLine(std::string_view& text, std::size_t& lineEnd) const {
    return findWholeLine<false>(text, lineEnd);
}

namespace {

// The first byte below 20H in [p, end) (every stop byte is one), or end.
inline const char* firstControl(const char* p, const char* const end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: a byte is below 20H when its minimum with 1FH is itself.
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int controls = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
        if (controls != 0) return p + std::countr_zero(static_cast<unsigned>(controls));
    }
#endif
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (const std::uint64_t flags = bytesBelowBlank(word); flags != 0) return p + firstFlaggedByte(flags);
    }
    while (p != end && static_cast<unsigned char>(*p) >= 0x20) ++p;
    return p;
}

}  // namespace

template <bool tabsStop>
bool SourceFile::findWholeLine(std::string_view& text, std::size_t& lineEnd) const {
    const char* const begin = buffer_.data() + position_;
    const char* const end = buffer_.data() + filled_;
    for (const char* p = firstControl(begin, end); p != end; p = firstControl(p + 1, end)) {
        const char c = *p;
        if (c == '\0' || c == '\x1A' || (tabsStop && c == '\t')) return false;
        if (c == '\n' || c == '\r') {
            if (c == '\r' && (p + 1 == end || p[1] == '\0')) return false;  // the line end is not known yet
            text = std::string_view(begin, static_cast<std::size_t>(p - begin));
            lineEnd = c == '\r' && p[1] == '\n' ? 2 : 1;
            return true;
        }
        // Another control byte (or a tab, unless tabsStop) is plain text here.
    }
    return false;
}

void SourceFile::carryLineStart() {
    if (lineAt_ == kLost) return;
    if (lineAt_ != kCarried) {
        carried_.clear();
        carriedWhole_ = true;
        if (lineAt_ > filled_) lineAt_ = filled_;
    }
    const std::size_t from = lineAt_ == kCarried ? 0 : lineAt_;
    const std::size_t kept = std::min(filled_ - from, kKeptOfLine - std::min(carried_.size(), kKeptOfLine));
    carried_.append(buffer_.data() + from, kept);
    carriedWhole_ = carriedWhole_ && kept == filled_ - from;
    lineAt_ = kCarried;
}

bool SourceFile::rawColumns(std::size_t first, std::size_t end, std::size_t& rawFirst, std::size_t& rawEnd) const {
    if (first >= end) return false;
    std::string joined;
    std::string_view raw;
    if (lineAt_ == kCarried) {
        joined = carried_;
        if (carriedWhole_) joined.append(buffer_.data(), std::min(filled_, kKeptOfLine));
        raw = joined;
    } else if (lineAt_ != kLost && lineAt_ <= filled_) {
        raw = std::string_view(buffer_.data() + lineAt_, filled_ - lineAt_);
    }
    // The line is expanded again as readLine expanded it, up to end.
    std::size_t expanded = 0;
    bool firstFound = false;
    for (std::size_t at = 0; at < raw.size(); ++at) {
        const char c = raw[at];
        if (c == '\r' || c == '\n' || c == '\x1A') return false;
        const std::size_t width = c == '\t' ? 8 - expanded % 8 : c == '\0' ? 0 : 1;
        if (width == 0) continue;
        if (!firstFound && first < expanded + width) {
            rawFirst = at;
            firstFound = true;
        }
        if (end <= expanded + width) {
            rawEnd = at + 1;
            return true;
        }
        expanded += width;
    }
    return false;
}

void SourceFile::rewind() {
    lineAt_ = kLost;
    source_->rewind();
    position_ = filled_ = 0;
    consumed_ = 0;
    ended_ = false;
}

TextFile::TextFile(std::unique_ptr<ByteSink> sink, std::string name)
    : sink_(std::move(sink)), name_(std::move(name)), buffer_(std::make_unique<char[]>(kWriteChunk)) {}

TextFile::~TextFile() { closeQuietly(); }

void TextFile::flushBuffer() {
    if (used_ == 0) return;
    // Emptied before the write, so that nothing goes out twice if it fails.
    const std::size_t pending = used_;
    used_ = 0;
    sink_->write(buffer_.get(), pending);
}

void TextFile::append(const char* data, std::size_t n) {
    if (n == 0) return;  // data may be null then
    if (n > kWriteChunk - used_) {
        flushBuffer();
        if (n > kWriteChunk) {
            sink_->write(data, n);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
}

void TextFile::writeText(std::string_view text) {
    append(text.data(), text.size());
    column_ = advancedColumn(column_, text.size());
}

void TextFile::writeChar(char c) {
    append(&c, 1);
    column_ = advancedColumn(column_, 1);
}

void TextFile::writeLineEnd() {
    append("\r\n", 2);
    column_ = 1;
}

void TextFile::writeLine(std::string_view first, std::string_view second) {
    if (first.size() + second.size() + 2 <= kWriteChunk - used_) {
        // The common case: one room check for the whole line.
        // An empty view may have no data at all, which memcpy must not see.
        char* out = buffer_.get() + used_;
        if (!first.empty()) std::memcpy(out, first.data(), first.size());
        if (!second.empty()) std::memcpy(out + first.size(), second.data(), second.size());
        std::memcpy(out + first.size() + second.size(), "\r\n", 2);
        used_ += first.size() + second.size() + 2;
    } else {
        append(first.data(), first.size());
        append(second.data(), second.size());
        append("\r\n", 2);
    }
    column_ = 1;
}

void TextFile::tabTo(int column) {
    if (column < 1) column = 1;
    if (column_ > column) writeLineEnd();
    while (column_ < column) {
        const int n = std::min(column - column_, static_cast<int>(sizeof kBlanks - 1));
        append(kBlanks, static_cast<std::size_t>(n));
        column_ += n;
    }
}

void TextFile::close() {
    if (closed_) return;
    closed_ = true;
    flushBuffer();
    sink_->close();
}

void TextFile::commit() {
    close();
    sink_->commit();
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
