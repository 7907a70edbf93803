/*
 * Splits a column range of a line into expression tokens, one for each call of next, which skips
 * blanks and then chooses by the first character. Words are looked up by key and become operators
 * where the word tables say so; numbers and quotes are delimited here but checked by the
 * evaluator. The read position moves past a token before the token is built, since its columns and
 * text end at that position.
 */
#include "extended/expression_tokens.h"

#include <array>

#include "extended/words.h"

namespace pellux::extended {

namespace {

struct WordOperator {
    std::uint64_t key;
    Operator op;
};
// Words that share an Operator with a symbol, such as EQ and =, are the same to the evaluator. A
// word that wordFacts calls an operator needs an entry here, or it stays a Name token.
constexpr std::array<WordOperator, 16> kWordOperators = {{
    {wordKey("MOD"), Operator::Mod},
    {wordKey("SHL"), Operator::Shl},
    {wordKey("SHR"), Operator::Shr},
    {wordKey("EQ"), Operator::Eq},
    {wordKey("NE"), Operator::Ne},
    {wordKey("LT"), Operator::Lt},
    {wordKey("LE"), Operator::Le},
    {wordKey("GT"), Operator::Gt},
    {wordKey("GE"), Operator::Ge},
    {wordKey("NOT"), Operator::Not},
    {wordKey("AND"), Operator::And},
    {wordKey("OR"), Operator::Or},
    {wordKey("XOR"), Operator::Xor},
    {wordKey("HIGH"), Operator::High},
    {wordKey("LOW"), Operator::Low},
    {wordKey("NUL"), Operator::Nul},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Token TokenReader::make(TokenKind kind, std::size_t begin) {
    Token token;
    token.kind = kind;
    token.columns = {begin, at_};
    token.text = textAt(line_, begin, at_);
    return token;
}

Token TokenReader::next() {
    while (at_ < end_ && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
    const std::size_t begin = at_;
    // End does not move the position, so further calls give End again. The test is for equality,
    // so the range must not begin past its end.
    if (at_ == end_) return make(TokenKind::End, begin);
    const char c = line_[at_];
    if (isDigit(c)) {
        // Letters too: the base suffix and the digits of a hexadecimal number.
        while (at_ < end_ && isNameCharacter(line_[at_])) ++at_;
        return make(TokenKind::Number, begin);
    }
    if (isNameStart(c)) {
        // The view is cut at end_ so that a name cannot run out of the range, and it starts at
        // column 0 so that at_ remains a valid index into it.
        at_ = nameEnd(textAt(line_, 0, end_), at_);
        Token token = make(TokenKind::Name, begin);
        const std::uint64_t key = wordKey(token.text);
        token.key = key;
        token.word = wordFacts(key);
        if (!token.word.operatorWord) return token;
        for (const WordOperator& w : kWordOperators) {
            if (w.key == key) {
                token.kind = TokenKind::Operator;
                token.op = w.op;
            }
        }
        return token;
    }
    if (c == '\'') {
        bool closed = false;
        // The loop's own step moves past the closing apostrophe. At the end of the range without
        // one, closed stays false and the token holds the rest.
        for (++at_; at_ < end_ && !closed; ++at_) {
            if (line_[at_] != '\'') continue;
            // Two apostrophes together are one inside the text, so both are passed over: 'a''b' is
            // a single token of six characters.
            if (at_ + 1 < end_ && line_[at_ + 1] == '\'') {
                ++at_;
            } else {
                closed = true;
            }
        }
        Token token = make(TokenKind::Quoted, begin);
        token.closed = closed;
        return token;
    }
    // The character is consumed first, so followedBy looks at the one right after it. With a blank
    // between them, < = reads as two operators.
    ++at_;
    const auto operatorToken = [&](Operator op) {
        Token token = make(TokenKind::Operator, begin);
        token.op = op;
        return token;
    };
    const auto followedBy = [&](char second) {
        if (at_ < end_ && line_[at_] == second) {
            ++at_;
            return true;
        }
        return false;
    };
    switch (c) {
    case '$': return make(TokenKind::Dollar, begin);
    case '(': return make(TokenKind::LeftParen, begin);
    case ')': return make(TokenKind::RightParen, begin);
    case '+': return operatorToken(Operator::Plus);
    case '-': return operatorToken(Operator::Minus);
    case '*': return operatorToken(Operator::Times);
    case '/': return operatorToken(Operator::Divide);
    case '=': return operatorToken(Operator::Eq);
    case '<':
        if (followedBy('=')) return operatorToken(Operator::Le);
        if (followedBy('>')) return operatorToken(Operator::Ne);
        return operatorToken(Operator::Lt);
    case '>': return operatorToken(followedBy('=') ? Operator::Ge : Operator::Gt);
    // One character is consumed here too, so a scan over tokens gets past it, as over the comma in
    // a parenthesized instruction.
    default: return make(TokenKind::Unreadable, begin);
    }
}

}  // namespace pellux::extended
