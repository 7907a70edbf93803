/*
 * Marks addresses as written or reserved while lines are taken, and derives their use only when
 * asked. ranges walks the whole space through useOf and joins neighbours of equal use.
 */
#include "output/memory_map.h"

#include <algorithm>

#include "core/numeric.h"

namespace pellux {

void MemoryMap::takeLine(const FinishedLine& line) {
    placement_.place(line, [this](std::uint32_t address, std::uint8_t) {
        std::uint8_t& count = written_[address];
        // Stops at 2, so that many writes to one address cannot wrap the count back to 0.
        if (count < 2) ++count;
    });
    if (line.mode == ListingMode::AddressOnly && line.count > 0) {
        // DS: the block from the listed address on.
        const std::uint32_t start = lowWord(line.address);
        const std::uint32_t size = std::min(static_cast<std::uint32_t>(line.count), kSize);
        // A block past the top goes on at 0: four bytes from FFFEH mark FFFEH, FFFFH, 0 and 1.
        for (std::uint32_t i = 0; i < size; ++i) reserved_[(start + i) % kSize] = 1;
    }
}

// Written bytes take precedence over a reservation at the same address.
MemoryUse MemoryMap::useOf(std::uint32_t address) const {
    const std::uint8_t count = written_[address % kSize];
    if (count >= 2) return MemoryUse::WrittenTwice;
    if (count == 1) return MemoryUse::Bytes;
    return reserved_[address % kSize] ? MemoryUse::Reserved : MemoryUse::Free;
}

std::vector<MemoryRange> MemoryMap::ranges() const {
    std::vector<MemoryRange> found;
    for (std::uint32_t address = 0; address < kSize;) {
        const MemoryUse use = useOf(address);
        std::uint32_t end = address + 1;
        while (end < kSize && useOf(end) == use) ++end;
        if (use != MemoryUse::Free) found.push_back({address, end - 1, use});
        address = end;
    }
    return found;
}

}  // namespace pellux
