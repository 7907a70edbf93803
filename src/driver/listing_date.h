#pragma once
// The date of reproducible listings, from SOURCE_DATE_EPOCH.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string_view>

namespace pellux {

// The last second of the year 9999, the latest date a listing header shows.
inline constexpr std::int64_t kLatestSourceDate = 253402300799;

// The seconds since 1970-01-01 00:00 UTC that the value names, as the
// reproducible-builds convention reads it: decimal digits only, no sign, no
// blanks, at most kLatestSourceDate. Empty for any other value.
std::optional<std::int64_t> parseSourceDateEpoch(std::string_view text);

// The clock of the listing headers: that second in UTC when it is given
// (SOURCE_DATE_EPOCH), or the local time when each header is written.
std::function<std::tm()> listingClock(std::optional<std::int64_t> fixedSeconds);

}  // namespace pellux
