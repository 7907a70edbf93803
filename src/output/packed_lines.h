#pragma once
// The lines that use a label, for the HTML page: each kept as the varint
// of its zigzagged distance from the one before, so that a use costs a
// byte or two instead of eight (a source can use one label on every line).
#include <cstdint>
#include <vector>

namespace pellux {

class PackedLines {
public:
    // A line the same as the last one added is kept once.
    void add(std::int64_t line);
    bool empty() const { return bytes_.empty(); }
    // The lines in the order added.
    template <typename Take>
    void forEach(Take take) const;
    std::size_t byteCount() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t last_ = 0;
};

template <typename Take>
void PackedLines::forEach(Take take) const {
    // Unsigned arithmetic: any distance between two int64 lines wraps back.
    std::uint64_t line = 0;
    std::uint64_t zigzag = 0;
    unsigned shift = 0;
    for (const std::uint8_t byte : bytes_) {
        zigzag |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte & 0x80u) {
            shift += 7;
            continue;
        }
        line += (zigzag >> 1) ^ (~(zigzag & 1) + 1);
        take(static_cast<std::int64_t>(line));
        zigzag = 0;
        shift = 0;
    }
}

}  // namespace pellux
