#include "console/cp437.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellux {
namespace {

// The code point of each byte's glyph.
// clang-format off
constexpr std::array<char32_t, 256> kCodePoints = {
    // 00H-1FH: blank, then the PC's pictures for the control bytes.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 20H-7FH: ASCII, and the house for 7FH.
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
    0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
    0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
    0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67,
    0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77,
    0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    // 80H-AFH: accented letters, currency, punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0H-DFH: shades, box drawing, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0H-FFH: Greek letters and mathematics, no-break space last.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

struct Utf8Glyph {
    char bytes[3] = {};
    unsigned char length = 0;
};

// Every code point above is below U+10000, so three bytes suffice.
constexpr Utf8Glyph encode(char32_t c) {
    Utf8Glyph g;
    if (c < 0x80) {
        g.bytes[0] = static_cast<char>(c);
        g.length = 1;
    } else if (c < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        g.length = 2;
    } else {
        g.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        g.length = 3;
    }
    return g;
}

constexpr std::array<Utf8Glyph, 256> makeGlyphs() {
    std::array<Utf8Glyph, 256> glyphs{};
    for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = encode(kCodePoints[i]);
    return glyphs;
}

constexpr std::array<Utf8Glyph, 256> kGlyphs = makeGlyphs();

constexpr bool isPlainAscii(unsigned char b) { return b >= 0x20 && b < 0x7F; }

#if !defined(__SSE2__)
// Whether all eight bytes of the word are plain ASCII: no byte below 20H
// (the subtraction wraps), none from 80H (its high bit) and no 7FH (the
// addition reaches 80H). A borrow or carry between bytes starts only at a
// byte that is not plain, so the answer is exact.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t notPlainBits(std::uint64_t word) {
    return ((word - 0x20 * kOnes) | word | (word + kOnes)) & (0x80 * kOnes);
}
constexpr bool allPlainAscii(std::uint64_t word) { return notPlainBits(word) == 0; }
std::uint64_t wordAt(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}
// Four words at once, for the long runs of a message.
constexpr bool allPlainAscii(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
    return (notPlainBits(a) | notPlainBits(b) | notPlainBits(c) | notPlainBits(d)) == 0;
}
#endif

}  // namespace

std::string_view cp437Glyph(unsigned char byte) {
    const Utf8Glyph& g = kGlyphs[byte];
    return {g.bytes, g.length};
}

namespace {

#if defined(__SSE2__)
// Ones in the bytes of the 16 at p that are plain ASCII: 20H to 7EH, above
// 1FH as signed bytes and not 7FH.
__m128i plainBytes(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)), _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)));
}
// The bits of the 16 bytes at p that are not plain ASCII.
unsigned notPlainMask(const char* p) { return ~static_cast<unsigned>(_mm_movemask_epi8(plainBytes(p))) & 0xFFFFu; }
#endif

// The first byte from p on that is not plain ASCII, or end; begin is where
// the bytes start.
const char* plainRunEnd(const char* const begin, const char* p, const char* const end) {
#if defined(__SSE2__)
    // 32 bytes a step while all are plain, then 16.
    for (; end - p >= 32; p += 32)
        if (_mm_movemask_epi8(_mm_and_si128(plainBytes(p), plainBytes(p + 16))) != 0xFFFF) break;
    for (; end - p >= 16; p += 16)
        if (const unsigned mask = notPlainMask(p); mask != 0) return p + std::countr_zero(mask);
    if (p == end) return p;
    if (end - begin >= 16) {
        // The last 16 bytes at once, those before p left out.
        const char* const last = end - 16;
        const unsigned mask = notPlainMask(last) & (0xFFFFu << static_cast<unsigned>(p - last));
        return mask != 0 ? last + std::countr_zero(mask) : end;
    }
#else
    (void)begin;
    for (; end - p >= 32; p += 32) {
        // Each word loaded on its own: read back from one copy of all
        // four, the loads would wait for the copy's wide stores.
        if (!allPlainAscii(wordAt(p), wordAt(p + 8), wordAt(p + 16), wordAt(p + 24))) break;
    }
    for (std::uint64_t word = 0; end - p >= 8; p += 8) {
        std::memcpy(&word, p, sizeof word);
        if (!allPlainAscii(word)) break;
    }
#endif
    while (p != end && isPlainAscii(static_cast<unsigned char>(*p))) ++p;
    return p;
}

template <typename Out>
void appendGlyphs(Out& out, std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
        // Runs of printable ASCII, the bulk of any source text, go in whole.
        const char* run = p;
        p = plainRunEnd(bytes.data(), p, end);
        if (p != run) out.append(std::string_view(run, static_cast<std::size_t>(p - run)));
        if (p == end) break;
        const Utf8Glyph& g = kGlyphs[static_cast<unsigned char>(*p)];
        out.append(std::string_view(g.bytes, g.length));
        ++p;
    }
}

}  // namespace

void appendCp437AsUtf8(std::string& out, std::string_view bytes) { appendGlyphs(out, bytes); }

void appendCp437AsUtf8(LineSink& out, std::string_view bytes) { appendGlyphs(out, bytes); }

}  // namespace pellux
