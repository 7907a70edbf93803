#pragma once
// Where a piece of text stands in its source line: bytes [begin, end),
// counted from 0 (a tab is one byte). The first column an editor shows is
// begin + 1.
#include <cstddef>
#include <string_view>

namespace pellux::extended {

struct ColumnRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
    bool operator==(const ColumnRange&) const = default;
};

// The text of columns begin..end, which lie within line: a view with no
// bounds check (substr's throw path costs a call on every field).
inline std::string_view textAt(std::string_view line, std::size_t begin, std::size_t end) {
    return {line.data() + begin, end - begin};
}

}  // namespace pellux::extended
