#pragma once
// The statement part of a line read eight bytes at a time: folded to upper
// case outside quotes, with its blanks and commas (the separators of
// scanToken) as a bit set, so that a token is found with two bit searches.
#include <cstdint>
#include <string>

namespace pellux {

class StatementColumns {
public:
    // Folds columns 1 to last (last <= 80) of line, as foldToUpperCase does.
    StatementColumns(std::string& line, int last);

    // The first column from `column` on that is no separator, or last + 1;
    // a column beyond last is returned as it is.
    int firstTokenColumn(int column) const;
    // The first separator column from `column` on, or last + 1; a column
    // beyond last is returned as it is.
    int firstSeparatorColumn(int column) const;

private:
    // Bit i stands for column i + 1; every bit behind column last is set.
    std::uint64_t separators_[2] = {};
    int last_;
};

// Folds the first `end` bytes of line outside quotes. A quote opens a quoted
// text only when another apostrophe follows somewhere in the line, even
// beyond `end`; folding goes on behind that one.
void foldOutsideQuotes(std::string& line, std::size_t end);

}  // namespace pellux
