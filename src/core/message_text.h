#pragma once
// The text of a message being formed, in a buffer that keeps its room from
// one message to the next. The appends are inlined, so a piece whose length
// is known where it is written (a literal) takes a few moves, not a call:
// a warning on every line of a long source is formed that way. The
// pieces taken from the source are appended apart, so that a message whose
// pieces are all printable ASCII is known to be one without a scan. A
// message may also be formed in room of someone else's buffer (where its
// line goes out), and moves to a buffer of its own only if it outgrows it.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pellux {

// No byte of piece lies outside 20H to 7EH. Eight bytes a step, the last eight overlapping those before; a byte
// below 20H wraps in the subtraction, one from 80H has its high bit and
// 7FH reaches 80H in the addition (a borrow or carry between bytes
// starts only at a byte that is not plain, so the answer is exact).
inline bool allPlainAscii(std::string_view piece) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const auto notPlain = [](std::uint64_t w) { return ((w - 0x20 * kOnes) | w | (w + kOnes)) & (0x80 * kOnes); };
    const char* const p = piece.data();
    const std::size_t n = piece.size();
    if (n < 8) {
        if (n >= 4) {
            // The first four and the last four, which overlap.
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            std::memcpy(&first, p, sizeof first);
            std::memcpy(&last, p + n - 4, sizeof last);
            return notPlain(std::uint64_t{first} << 32 | last) == 0;
        }
        unsigned bad = 0;
        for (std::size_t i = 0; i < n; ++i)
            bad |= static_cast<unsigned>(static_cast<unsigned>(static_cast<unsigned char>(p[i])) - 0x20u >= 0x5Fu);
        return bad == 0;
    }
    std::uint64_t bad = 0;
    std::uint64_t word = 0;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&word, p + i, sizeof word);
        bad |= notPlain(word);
    }
    std::memcpy(&word, p + n - 8, sizeof word);
    return (bad | notPlain(word)) == 0;
}

// Pieces of a message written by plain moves into room made for them
// beforehand (MessageText::writeBounded), the end kept where the compiler
// can hold it in a register: no room check and no reload per piece.
class MessageCursor {
public:
    explicit MessageCursor(char* at) : at_(at) {}
    [[gnu::always_inline]] void append(const char* piece, std::size_t length) {
        std::memcpy(at_, piece, length);
        at_ += length;
    }
    // As MessageText::appendShort: 16 bytes moved, length kept.
    [[gnu::always_inline]] void appendShort(const char* piece, std::size_t length) {
        std::memcpy(at_, piece, kShort);
        at_ += length;
    }
    // The first length bytes of a piece of N, moved as N bytes (a fixed
    // move, no call); the room holds N.
    template <std::size_t N>
    [[gnu::always_inline]] void appendFromRoom(const char* piece, std::size_t length) {
        std::memcpy(at_, piece, N);
        at_ += length;
    }
    [[gnu::always_inline]] MessageCursor& operator+=(std::string_view piece) {
        append(piece.data(), piece.size());
        return *this;
    }
    // A piece of up to 16 bytes (most operands and terms) is loaded as two
    // overlapping words, checked and stored from them, with no call.
    [[gnu::always_inline]] void appendSource(std::string_view piece) {
        const char* const p = piece.data();
        const std::size_t n = piece.size();
        if (n <= 16) {
            if (n >= 8) {
                putChecked<std::uint64_t>(p, n);
            } else if (n >= 4) {
                putChecked<std::uint32_t>(p, n);
            } else if (n >= 2) {
                putChecked<std::uint16_t>(p, n);
            } else if (n == 1) {
                plainAscii_ = plainAscii_ && static_cast<unsigned char>(p[0]) - 0x20u < 0x5Fu;
                *at_++ = p[0];
            }
            return;
        }
        plainAscii_ = plainAscii_ && allPlainAscii(piece);
        append(p, n);
    }
    char* end() const { return at_; }
    bool plainAscii() const { return plainAscii_; }

    static constexpr std::size_t kShort = 16;

private:
    // n bytes from p, sizeof(Word) <= n <= 2 * sizeof(Word): the first and
    // the last word, which may overlap.
    template <typename Word>
    [[gnu::always_inline]] void putChecked(const char* p, std::size_t n) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        Word first = 0;
        Word last = 0;
        std::memcpy(&first, p, sizeof first);
        std::memcpy(&last, p + n - sizeof last, sizeof last);
        // As allPlainAscii, on both words at once.
        const auto notPlain = [](std::uint64_t w) { return ((w - 0x20 * kOnes) | w | (w + kOnes)) & (0x80 * kOnes); };
        std::uint64_t bad = 0;
        if constexpr (sizeof(Word) == 8) {
            bad = notPlain(first) | notPlain(last);
        } else if constexpr (sizeof(Word) == 4) {
            bad = notPlain(std::uint64_t{first} << 32 | last);
        } else {
            // Two pairs, and plain blanks in the other four bytes.
            bad = notPlain(0x2020202000000000ull | std::uint64_t{first} << 16 | last);
        }
        plainAscii_ = plainAscii_ && bad == 0;
        std::memcpy(at_, &first, sizeof first);
        std::memcpy(at_ + n - sizeof last, &last, sizeof last);
        at_ += n;
    }

    char* at_;
    bool plainAscii_ = true;
};

class MessageText {
public:
    MessageText() = default;
    // A copy starts empty in a buffer of its own: it must not write into
    // the other one's room.
    MessageText(const MessageText&) : MessageText() {}
    MessageText& operator=(const MessageText& other) {
        if (this != &other) clear();
        return *this;
    }

    void clear() { startIn(own_.data(), own_.size()); }
    // Starts a message in the capacity bytes at room, which outlive it.
    void startIn(char* room, std::size_t capacity) {
        data_ = room;
        capacity_ = capacity;
        size_ = 0;
        plainAscii_ = true;
    }
    // The message is still where startIn put it.
    bool isIn(const char* room) const { return data_ == room; }
    std::string_view view() const { return {data_, size_}; }
    std::size_t size() const { return size_; }
    // No piece appended as source text held a byte other than 20H to 7EH.
    bool plainAscii() const { return plainAscii_; }

    [[gnu::always_inline]] void append(const char* piece, std::size_t length) {
        if (capacity_ - size_ < length) grow(length);
        std::memcpy(data_ + size_, piece, length);
        size_ += length;
    }
    // A piece of at most 16 bytes, from whose start 16 bytes may be read (a
    // number formed in a buffer): two fixed moves, not a copy of a length
    // known only when it runs.
    [[gnu::always_inline]] void appendShort(const char* piece, std::size_t length) {
        if (capacity_ - size_ < kShort) grow(kShort);
        std::memcpy(data_ + size_, piece, kShort);
        size_ += length;
    }
    static constexpr std::size_t kShort = 16;

    // Pieces of at most maxLength bytes in all, written by
    // write(MessageCursor&) with one room check for all of them; a number
    // counts as kShort bytes (appendShort moves that many).
    template <typename Write>
    [[gnu::always_inline]] void writeBounded(std::size_t maxLength, Write write) {
        if (capacity_ - size_ < maxLength) grow(maxLength);
        MessageCursor cursor(data_ + size_);
        write(cursor);
        const auto written = static_cast<std::size_t>(cursor.end() - (data_ + size_));
        assert(written <= maxLength && "a bound of writeBounded too small");
        size_ += written;
        plainAscii_ = plainAscii_ && cursor.plainAscii();
    }

    [[gnu::always_inline]] MessageText& operator+=(std::string_view piece) {
        append(piece.data(), piece.size());
        return *this;
    }
    // A piece of the source line (an operand's text), which may hold bytes
    // that are shown as glyphs; append and += take text of the program's own.
    [[gnu::always_inline]] void appendSource(std::string_view piece) {
        if (plainAscii_ && !allPlainAscii(piece)) plainAscii_ = false;
        append(piece.data(), piece.size());
    }

private:
    // Into a buffer of its own, the bytes so far taken along.
    [[gnu::noinline]] void grow(std::size_t length) {
        const std::size_t wanted = 2 * (size_ + length);
        if (data_ == own_.data()) {
            own_.resize(wanted);
        } else {
            if (own_.size() < wanted) own_.resize(wanted);
            if (size_ != 0) std::memmove(own_.data(), data_, size_);
        }
        data_ = own_.data();
        capacity_ = own_.size();
    }

    std::vector<char> own_ = std::vector<char>(256);
    char* data_ = own_.data();
    std::size_t capacity_ = own_.size();
    std::size_t size_ = 0;
    bool plainAscii_ = true;
};

}  // namespace pellux
