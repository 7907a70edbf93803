#pragma once
// The tokens of an expression, read one at a time from columns of a line.
#include <cstddef>
#include <string_view>

#include "extended/column_range.h"
#include "extended/words.h"

namespace pellux::extended {

enum class TokenKind { End, Number, Name, Dollar, Quoted, LeftParen, RightParen, Operator, Unreadable };

enum class Operator {
    Plus,
    Minus,
    Times,
    Divide,
    Mod,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Not,
    And,
    Or,
    Xor,
    High,
    Low,
    Nul,
};

struct Token {
    TokenKind kind = TokenKind::End;
    ColumnRange columns;
    std::string_view text;  // as written; a quote with its apostrophes
    Operator op = Operator::Plus;
    bool closed = true;     // of a Quoted token: false when the line ends inside it
    WordFacts word;         // of a Name token: what the word tables say of it
    std::uint64_t key = 0;  // of a Name token: its wordKey
};

class TokenReader {
public:
    TokenReader(std::string_view line, ColumnRange range)
        : line_(line), at_(range.begin), end_(range.end < line.size() ? range.end : line.size()) {}
    Token next();
    // The columns left behind the last token, blanks included.
    ColumnRange rest() const { return {at_, end_}; }
    void skipToEnd() { at_ = end_; }
    std::string_view line() const { return line_; }

private:
    Token make(TokenKind kind, std::size_t begin);
    std::string_view line_;
    std::size_t at_;
    std::size_t end_;
};

}  // namespace pellux::extended
