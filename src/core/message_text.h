#pragma once
// The text of a message being formed, in a buffer that keeps its room from
// one message to the next. The appends are inlined, so a piece whose length
// is known where it is written (a literal) takes a few moves, not a call:
// a warning on every line of a long source is formed that way.
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace pellux {

class MessageText {
public:
    void clear() { size_ = 0; }
    std::string_view view() const { return {room_.data(), size_}; }
    std::size_t size() const { return size_; }

    [[gnu::always_inline]] void append(const char* piece, std::size_t length) {
        if (room_.size() - size_ < length) grow(length);
        std::memcpy(room_.data() + size_, piece, length);
        size_ += length;
    }
    [[gnu::always_inline]] MessageText& operator+=(std::string_view piece) {
        append(piece.data(), piece.size());
        return *this;
    }

private:
    [[gnu::noinline]] void grow(std::size_t length) { room_.resize(2 * (size_ + length)); }

    std::vector<char> room_ = std::vector<char>(256);
    std::size_t size_ = 0;
};

}  // namespace pellux
