#pragma once
// The statement part of a line read eight bytes at a time: folded to upper
// case outside quotes, with its blanks and commas (the separators of
// scanToken) as a bit set, so that a token is found with two bit searches.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

namespace pellux {

class StatementColumns {
public:
    // Folds columns 1 to last (last <= 80) of line, as foldToUpperCase does.
    StatementColumns(std::string& line, int last);

    // The first column from `column` on that is no separator, or last + 1;
    // a column beyond last is returned as it is.
    int firstTokenColumn(int column) const {
        if (column > last_) return column;
        return std::min(firstSetBit(~separators_[0], ~separators_[1], column - 1), last_) + 1;
    }
    // The first separator column from `column` on, or last + 1; a column
    // beyond last is returned as it is.
    int firstSeparatorColumn(int column) const {
        if (column > last_) return column;
        return firstSetBit(separators_[0], separators_[1], column - 1) + 1;
    }

private:
    // The index of the first bit from `bit` (< 128) on that is set in the
    // 128 bits low:high, or 128.
    static int firstSetBit(std::uint64_t low, std::uint64_t high, int bit) {
        if (bit < 64) {
            if (const std::uint64_t rest = low >> bit; rest != 0) return bit + std::countr_zero(rest);
            bit = 64;
        }
        const std::uint64_t rest = high >> (bit - 64);
        return rest != 0 ? bit + std::countr_zero(rest) : 128;
    }

    // Bit i stands for column i + 1; every bit behind column last is set.
    std::uint64_t separators_[2] = {};
    int last_;
};

// Folds the first `end` bytes of line outside quotes. A quote opens a quoted
// text only when another apostrophe follows somewhere in the line, even
// beyond `end`; folding goes on behind that one.
void foldOutsideQuotes(std::string& line, std::size_t end);

}  // namespace pellux
