#pragma once
#include <cstddef>
#include <cstdint>

namespace pellux {

// An earlier line of the source file that a message names, as "line N"
// at [at, at + length) of its text (line 0: none), for a page that numbers
// its lines otherwise.
struct NamedLine {
    std::uint64_t line = 0;
    std::size_t at = 0;
    std::size_t length = 0;
};

}  // namespace pellux
