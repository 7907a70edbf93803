#include "source/statement_columns.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pellux {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowBits = ~kHighBits;

constexpr std::uint64_t everyByte(unsigned char c) { return 0x0101010101010101ull * c; }

// a-z to A-Z in eight bytes at once; every other byte, 80H and up too, stays.
std::uint64_t foldWord(std::uint64_t word) {
    const std::uint64_t low7 = word & kLowBits;
    const std::uint64_t fromA = low7 + everyByte(0x80 - 'a');   // high bit set from 'a' up
    const std::uint64_t aboveZ = low7 + everyByte(0x7F - 'z');  // high bit set above 'z'
    const std::uint64_t lower = fromA & ~aboveZ & ~word & kHighBits;
    return word - (lower >> 2);  // 80H >> 2 is the 20H between the cases
}

// 16 bytes of a statement: bit i of a mask stands for byte i.
struct Block {
    unsigned separators;  // blanks and commas
    unsigned quotes;
    unsigned lowerCase;  // a-z
};

#if defined(__SSE2__)
Block readBlock(const char* p, char* folded) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i separators =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
    // Signed compares: bytes from 80H up are negative and never lower case.
    const __m128i lower =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded),
                     _mm_sub_epi8(bytes, _mm_and_si128(lower, _mm_set1_epi8(0x20))));
    return {static_cast<unsigned>(_mm_movemask_epi8(separators)),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')))),
            static_cast<unsigned>(_mm_movemask_epi8(lower))};
}
#else
// The high bit of every byte of word that is 0.
std::uint64_t zeroBytes(std::uint64_t word) { return ~(((word & kLowBits) + kLowBits) | word) & kHighBits; }

// The high bit of every byte of word that equals c.
std::uint64_t bytesEqual(std::uint64_t word, unsigned char c) { return zeroBytes(word ^ everyByte(c)); }

// Eight high bits (one per byte, as zeroBytes gives them) as eight bits in
// the order of the bytes in memory.
unsigned gatherHighBits(std::uint64_t high) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ull) >> 56);
    } else {
        unsigned bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<unsigned>((high >> (63 - 8 * i)) & 1u) << i;
        return bits;
    }
}

Block readBlock(const char* p, char* folded) {
    Block block{};
    for (int half = 0; half < 2; ++half) {
        std::uint64_t word;
        std::memcpy(&word, p + 8 * half, 8);
        const std::uint64_t separators = bytesEqual(word, ' ') | bytesEqual(word, ',');
        const std::uint64_t foldedWord = foldWord(word);
        std::memcpy(folded + 8 * half, &foldedWord, 8);
        block.separators |= gatherHighBits(separators) << (8 * half);
        block.quotes |= gatherHighBits(bytesEqual(word, '\'')) << (8 * half);
        block.lowerCase |= gatherHighBits((word ^ foldedWord) << 2) << (8 * half);
    }
    return block;
}
#endif

void foldRange(char* s, std::size_t from, std::size_t to) {
    for (; from + 8 <= to; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + from, 8);
        word = foldWord(word);
        std::memcpy(s + from, &word, 8);
    }
    for (; from < to; ++from) {
        const unsigned char c = static_cast<unsigned char>(s[from]);
        s[from] = static_cast<char>(c - (static_cast<unsigned>(c - 'a') < 26u ? 32 : 0));
    }
}

// foldOutsideQuotes from byte `from` on, where no quoted text is open.
void foldOutsideQuotesFrom(std::string& line, std::size_t from, std::size_t end) {
    char* s = line.data();
    std::size_t i = from;
    while (i < end) {
        const void* quote = std::memchr(s + i, '\'', end - i);
        const std::size_t stop = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - s) : end;
        foldRange(s, i, stop);
        if (stop == end) break;
        const void* closing = std::memchr(s + stop + 1, '\'', line.size() - stop - 1);
        i = closing ? static_cast<std::size_t>(static_cast<const char*>(closing) - s) + 1 : stop + 1;
    }
}

}  // namespace

void foldOutsideQuotes(std::string& line, std::size_t end) { foldOutsideQuotesFrom(line, 0, end); }

StatementColumns::StatementColumns(std::string& line, int last) : last_(last) {
    char* s = line.data();
    const std::size_t end = static_cast<std::size_t>(last);
    // Bytes before the first apostrophe are folded here; the rest, rare,
    // by foldOutsideQuotesFrom.
    std::size_t unfolded = end;
    for (std::size_t at = 0; at < end; at += 16) {
        char folded[16];
        Block block;
        const char* foldedHere = folded;
        if (at + 16 <= line.size()) {
            block = readBlock(s + at, folded);
        } else if (line.size() >= 16) {
            // The last 16 bytes of the line, shifted so that bit 0 is byte at.
            const std::size_t shift = at + 16 - line.size();
            block = readBlock(s + line.size() - 16, folded);
            block.separators >>= shift;
            block.quotes >>= shift;
            block.lowerCase >>= shift;
            foldedHere += shift;
        } else {
            char tail[16] = {};
            std::memcpy(tail, s + at, line.size() - at);
            block = readBlock(tail, folded);
        }
        const std::size_t n = std::min<std::size_t>(16, end - at);
        const unsigned inStatement = (1u << n) - 1;
        if (unfolded == end) {
            const unsigned quotes = block.quotes & inStatement;
            const std::size_t foldable = quotes != 0 ? static_cast<std::size_t>(std::countr_zero(quotes)) : n;
            if (quotes != 0) unfolded = at + foldable;
            if ((block.lowerCase & ((1u << foldable) - 1)) != 0) std::memcpy(s + at, foldedHere, foldable);
        }
        separators_[at / 64] |= static_cast<std::uint64_t>(block.separators & inStatement) << (at % 64);
    }
    // The padding bytes of a short last word are 0, no separator; every
    // column behind the statement part counts as one.
    const std::uint64_t all = ~std::uint64_t{0};
    if (last < 64) {
        separators_[0] |= all << last;
        separators_[1] = all;
    } else {
        separators_[1] |= all << (last - 64);
    }
    if (unfolded != end) foldOutsideQuotesFrom(line, unfolded, end);
}

}  // namespace pellux
