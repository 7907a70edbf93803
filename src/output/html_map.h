#pragma once
// The memory map of the HTML page as inline SVG: the 64 KB as 256 rows of
// 256 bytes, each range in the colour of its use, labelled with its
// addresses and the first label in it, with a title a mouse-over shows;
// and beside it the part of the 64 KB that the program uses, enlarged.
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
// The used range (from the lowest address used to the highest) enlarged,
// in the same colours, titles and labels, as rows of 16 to 128 bytes; empty
// when nothing is used or the range needs rows of 256 bytes (over 16 KB).
std::string usedRangeMapSvg(const std::vector<MemoryRange>& ranges, const std::vector<AddressLabel>& labels);
// The label with the lowest address within the range, or null.
const AddressLabel* firstLabelIn(const MemoryRange& range, const std::vector<AddressLabel>& labels);

}  // namespace pellux
