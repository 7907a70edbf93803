#pragma once
// The text of a message being formed, in a buffer that keeps its room from
// one message to the next. The appends are inlined, so a piece whose length
// is known where it is written (a literal) takes a few moves, not a call:
// a warning on every line of a long source is formed that way. The
// pieces taken from the source are appended apart, so that a message whose
// pieces are all printable ASCII is known to be one without a scan. A
// message may also be formed in room of someone else's buffer (where its
// line goes out), and moves to a buffer of its own only if it outgrows it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pellux {

class MessageText {
public:
    MessageText() = default;
    // A copy starts empty in a buffer of its own: it must not write into
    // the other one's room.
    MessageText(const MessageText&) : MessageText() {}
    MessageText& operator=(const MessageText&) {
        clear();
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
    // Eight bytes a step, the last eight overlapping those before; a byte
    // below 20H wraps in the subtraction, one from 80H has its high bit and
    // 7FH reaches 80H in the addition (a borrow or carry between bytes
    // starts only at a byte that is not plain, so the answer is exact).
    static bool allPlainAscii(std::string_view piece) {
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
