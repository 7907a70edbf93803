#pragma once
// The text of a message being formed, in a buffer that keeps its room from
// one message to the next. The appends are inlined, so a piece whose length
// is known where it is written (a literal) takes a few moves, not a call:
// a warning on every line of a long source is formed that way. The
// pieces taken from the source are appended apart, so that a message whose
// pieces are all printable ASCII is known to be one without a scan.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pellux {

class MessageText {
public:
    void clear() {
        size_ = 0;
        plainAscii_ = true;
    }
    std::string_view view() const { return {room_.data(), size_}; }
    std::size_t size() const { return size_; }
    // No piece appended as source text held a byte other than 20H to 7EH.
    bool plainAscii() const { return plainAscii_; }

    [[gnu::always_inline]] void append(const char* piece, std::size_t length) {
        if (room_.size() - size_ < length) grow(length);
        std::memcpy(room_.data() + size_, piece, length);
        size_ += length;
    }
    // A piece of at most 16 bytes, from whose start 16 bytes may be read (a
    // number formed in a buffer): two fixed moves, not a copy of a length
    // known only when it runs.
    [[gnu::always_inline]] void appendShort(const char* piece, std::size_t length) {
        if (room_.size() - size_ < kShort) grow(kShort);
        std::memcpy(room_.data() + size_, piece, kShort);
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

    [[gnu::noinline]] void grow(std::size_t length) { room_.resize(2 * (size_ + length)); }

    std::vector<char> room_ = std::vector<char>(256);
    std::size_t size_ = 0;
    bool plainAscii_ = true;
};

}  // namespace pellux
