#pragma once
// Every float32 that becomes an integer goes through roundToInteger: nearest,
// ties to even, into 64 bits; NaN gives 0 and values beyond the range
// saturate. Bytes keep the low 8 bits, words and addresses the low 16.
#include <cmath>
#include <cstdint>
#include <limits>

namespace pellux {

inline std::int64_t roundToInteger(float value) {
    if (std::isnan(value)) return 0;
    constexpr float kTwoTo63 = 9223372036854775808.0f;
    if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (value < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(value));
}

inline std::uint8_t lowByte(float value) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(roundToInteger(value)) & 0xFFu);
}

inline std::uint16_t lowWord(float value) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(roundToInteger(value)) & 0xFFFFu);
}

// A float32 result that came out as NaN counts as 0.
inline float zeroIfNaN(float value) { return std::isnan(value) ? 0.0f : value; }

}  // namespace pellux
