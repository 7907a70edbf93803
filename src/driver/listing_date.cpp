/*
 * Checks the text of a fixed date digit by digit and makes the clock that repeats that moment, or
 * asks the system at each call when there is none.
 */
#include "driver/listing_date.h"

namespace pellux {

std::optional<std::int64_t> parseSourceDateEpoch(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
        // Tested after each digit, so the value cannot overflow however long the text is.
        if (seconds > kLatestSourceDate) return std::nullopt;
    }
    return seconds;
}

std::function<std::tm()> listingClock(std::optional<std::int64_t> fixedSeconds) {
    std::optional<std::tm> fixed;
    if (fixedSeconds) {
        const std::time_t when = static_cast<std::time_t>(*fixedSeconds);
        fixed.emplace();
        gmtime_r(&when, &*fixed);
    }
    return [fixed] {
        if (fixed) return *fixed;
        std::tm moment{};
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &moment);
        return moment;
    };
}

}  // namespace pellux
