#include "driver/listing_date.h"

namespace pellux {

std::optional<std::int64_t> parseSourceDateEpoch(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
        if (seconds > kLatestSourceDate) return std::nullopt;
    }
    return seconds;
}

}  // namespace pellux
