#pragma once
// Which addresses of the 64 KB a program fills: the bytes of the HEX file at
// the addresses the HEX records give them, the blocks that DS reserves, and
// the addresses that more than one byte went to (an ORG back over code).
#include <cstdint>
#include <vector>

#include "core/finished_line.h"
#include "output/hex_placement.h"

namespace pellux {

enum class MemoryUse : std::uint8_t { Free, Reserved, Bytes, WrittenTwice };

// Addresses first to last (inclusive) of one use.
struct MemoryRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    MemoryUse use = MemoryUse::Free;
    bool operator==(const MemoryRange&) const = default;
};

class MemoryMap {
public:
    MemoryMap() : written_(kSize, 0), reserved_(kSize, 0) {}
    static constexpr std::uint32_t kSize = 0x10000;

    // A listed line of pass 2.
    void takeLine(const FinishedLine& line);
    // The ranges in address order, free ones left out.
    std::vector<MemoryRange> ranges() const;
    MemoryUse useOf(std::uint32_t address) const;

private:
    std::vector<std::uint8_t> written_;  // bytes written to each address: 0, 1, or 2 for more
    std::vector<std::uint8_t> reserved_;
    HexPlacement placement_;
};

}  // namespace pellux
