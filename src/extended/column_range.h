#pragma once
// Where a piece of text stands in its source line: bytes [begin, end),
// counted from 0 (a tab is one byte). The first column an editor shows is
// begin + 1.
#include <cstddef>

namespace pellux::extended {

struct ColumnRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
    bool operator==(const ColumnRange&) const = default;
};

}  // namespace pellux::extended
