/*
 * Appends each line number as its distance from the last one, in the form that forEach reads back.
 */
#include "output/packed_lines.h"

namespace pellux {

void PackedLines::add(std::int64_t line) {
    if (!bytes_.empty() && line == last_) return;
    const std::uint64_t distance = static_cast<std::uint64_t>(line) - static_cast<std::uint64_t>(last_);
    // Small distances either way take few bytes: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
    std::uint64_t zigzag = (distance << 1) ^ (~(distance >> 63) + 1);
    // Seven bits a byte, lowest first, the high bit set while more follow: distance 100 becomes
    // 200, stored as C8H 01H.
    while (zigzag >= 0x80) {
        bytes_.push_back(static_cast<std::uint8_t>(zigzag | 0x80));
        zigzag >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(zigzag));
    last_ = line;
}

}  // namespace pellux
