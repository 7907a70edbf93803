#pragma once
// Where a view lies inside the text it was cut from.
#include <cstddef>
#include <functional>
#include <string_view>

namespace pellux {

// Where part starts in text, when it is a view of it.
inline bool offsetIn(std::string_view text, std::string_view part, std::size_t& offset) {
    const std::less_equal<const char*> notAfter;
    if (part.empty() || !notAfter(text.data(), part.data()) ||
        !notAfter(part.data() + part.size(), text.data() + text.size()))
        return false;
    offset = static_cast<std::size_t>(part.data() - text.data());
    return true;
}

}  // namespace pellux
