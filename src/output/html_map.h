#pragma once
// The memory map of the HTML page as inline SVG: the 64 KB as 256 rows of
// 256 bytes, each range in the colour of its use, labelled with its
// addresses and the first label in it, with a title a mouse-over shows.
#include <cstdint>
#include <string>
#include <vector>

#include "output/memory_map.h"

namespace pellux {

// A label that stands for an address (not an EQU value).
struct AddressLabel {
    std::uint16_t address = 0;
    std::string name;
};

// labels in address order (the first defined first among equals).
std::string memoryMapSvg(const std::vector<MemoryRange>& ranges, const std::vector<AddressLabel>& labels);
// The label with the lowest address within the range, or null.
const AddressLabel* firstLabelIn(const MemoryRange& range, const std::vector<AddressLabel>& labels);

}  // namespace pellux
