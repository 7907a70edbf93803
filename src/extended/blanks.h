#pragma once
// The blanks (spaces and tabs) around the fields of a line of the extended
// language, skipped eight bytes a step where the line has them.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellux::extended {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline constexpr std::uint64_t kBlankScanHighBits = 0x8080808080808080u;

// The bytes of word that are neither a space nor a tab, each flagged by its
// high bit. Exact for every byte (no borrow runs from one byte into the next).
inline std::uint64_t nonBlankBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    constexpr std::uint64_t kTabs = 0x0909090909090909u;
    const auto nonzero = [](std::uint64_t x) { return ((x & kLow7) + kLow7) | x; };
    return nonzero(word ^ kSpaces) & nonzero(word ^ kTabs) & kBlankScanHighBits;
}

// The run of blanks from at, which has two or more: eight bytes a step,
// read up to the end of the line though the blanks end at end.
[[gnu::noinline]] inline std::size_t skipLongBlanks(std::string_view line, std::size_t at, std::size_t end) {
#if defined(__SSE2__)
    // Sixteen bytes a step where the line has them; the last step reads
    // the line's last sixteen bytes, those before at left out.
    const auto nonBlanksAt = [&](std::size_t from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + from));
        const auto blank = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')))));
        return ~blank & 0xFFFFu;
    };
    for (; at < end && at + 16 <= line.size(); at += 16)
        if (const unsigned nonBlank = nonBlanksAt(at); nonBlank != 0)
            return std::min(end, at + static_cast<std::size_t>(std::countr_zero(nonBlank)));
    if (at >= end) return end;
    if (line.size() >= 16) {
        const std::size_t last = line.size() - 16;  // below at
        const unsigned nonBlank = nonBlanksAt(last) >> (at - last);
        return nonBlank == 0 ? end : std::min(end, at + static_cast<std::size_t>(std::countr_zero(nonBlank)));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; at < end && at + 8 <= line.size(); at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, line.data() + at, sizeof word);
            if (const std::uint64_t nonBlank = nonBlankBytes(word); nonBlank != 0)
                return std::min(end, at + static_cast<std::size_t>(std::countr_zero(nonBlank)) / 8);
        }
        if (at >= end) return end;
    }
    while (at < end && isBlank(line[at])) ++at;
    return at;
}

// Indentation, the padding before a comment and around an operand. Most
// runs are none or one tab, told where the call stands.
[[gnu::always_inline]] inline std::size_t skipBlanks(std::string_view line, std::size_t at, std::size_t end) {
    if (at >= end || !isBlank(line[at])) return at;
    if (++at == end || !isBlank(line[at])) return at;
    return skipLongBlanks(line, at, end);
}

// The same backwards: blanks before end, eight bytes a step, read from the
// start of the line though they end at begin.
inline std::size_t trimEnd(std::string_view line, std::size_t begin, std::size_t end) {
    if (end <= begin || !isBlank(line[end - 1])) return end;
    if constexpr (std::endian::native == std::endian::little) {
        for (; end >= 8; end -= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, line.data() + end - 8, sizeof word);
            if (const std::uint64_t nonBlank = nonBlankBytes(word); nonBlank != 0) {
                const std::size_t last = end - 8 + static_cast<std::size_t>(63 - std::countl_zero(nonBlank)) / 8;
                return std::max(begin, last + 1);
            }
            if (end - 8 <= begin) return begin;
        }
    }
    while (end > begin && isBlank(line[end - 1])) --end;
    return end;
}

}  // namespace pellux::extended
