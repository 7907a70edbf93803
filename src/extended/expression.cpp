/*
 * Evaluates an expression in a column range of a line to a 16-bit value, or to the first fault
 * with its columns. The range is clamped to the line, a lone term takes a short path, and other
 * text goes through a recursive descent with one token of lookahead. Binary operators are handled
 * by a precedence climb that calls down to signs, prefixes and primaries, and parentheses lead
 * back to the top. Values travel up with a provisional mark, while faults, the register name and
 * the forward-name flag gather in one shared result. Byte operands get a range check on top.
 */
#include "extended/expression.h"

#include <algorithm>
#include <string>
#include <vector>

#include "extended/expression_tokens.h"
#include "extended/words.h"

namespace pellux::extended {

namespace {

// Parentheses deeper than this are a fault, so that no text can exhaust the stack.
constexpr int kMaxNesting = 100;
// All bits set, so that the bitwise AND, OR, XOR and NOT also work as logical ones on the results
// of relations: NOT 0FFFFH is 0 and NOT 0 is 0FFFFH.
constexpr std::uint16_t kTrue = 0xFFFF;

struct Value {
    std::uint16_t v = 0;
    // Set when the value rests on a name no pass has settled. It spreads through operators, and it
    // holds back the faults for a zero divisor and for a byte that does not fit.
    bool provisional = false;
    ColumnRange columns;
};

std::uint16_t word(unsigned value) { return static_cast<std::uint16_t>(value & 0xFFFFu); }

// When fault is set, value stays 0.
struct NumberReading {
    std::uint16_t value = 0;
    std::optional<ExpressionFault> fault;
};

// Digits with an optional base suffix: H, O or Q, B, D; $ ignored.
NumberReading readNumber(std::string_view text) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // The text starts with a digit, so it has a last character that is not $.
    std::size_t end = text.size();
    while (text[end - 1] == '$') --end;
    // The last character that is not $ decides the base before a digit is read, because B and D
    // are also hexadecimal digits: 1BH is 27, but 1B is binary 1, and 0FD is decimal with a bad
    // digit F.
    unsigned base = 10;
    switch (upper(text[end - 1])) {
    case 'H': base = 16; break;
    case 'O':
    case 'Q': base = 8; break;
    case 'B': base = 2; break;
    case 'D': base = 10; break;
    default: base = 0; break;
    }
    // A suffix is cut off so that the loop does not read it as a digit. Without one the last
    // character is itself a digit to check, and the base is 10.
    if (base != 0) {
        --end;
    } else {
        base = 10;
    }
    NumberReading reading;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = upper(text[i]);
        if (c == '$') continue;
        // A character that is no hexadecimal digit becomes 99, or wraps to a huge number when it
        // sorts below '0', so the one comparison with base rejects it too.
        const unsigned digit = c <= '9'               ? static_cast<unsigned>(c - '0')
                               : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                                      : 99u;
        // Returning at once lets a bad digit win over a number that has already grown too large:
        // 99999Z is BadNumber, not NumberTooLarge.
        if (digit >= base) return {0, ExpressionFault::BadNumber};
        value = value * base + digit;
        if (value > 0xFFFF) {
            reading.fault = ExpressionFault::NumberTooLarge;
            value = 0x10000;  // keeps the product small for the digits still to check
        }
    }
    if (!reading.fault) reading.value = word(value);
    return reading;
}

// The value of a name that is no reserved word; a fault goes to result
// unless it holds one already.
Value symbolValue(std::string_view text, std::uint64_t key, ColumnRange columns, const ExpressionContext& context,
                  ExpressionResult& result) {
    const auto fail = [&](ExpressionFault fault) {
        if (!result.error) result.error = ExpressionError{fault, columns};
        return Value{};
    };
    // The FoldedName temporary lives to the end of this full expression, so its view is valid
    // during the lookup but must not be kept after it.
    const NameValue found = context.names.lookup(FoldedName(text, key).view());
    switch (found.state) {
    case NameState::Defined: return {found.value, false, columns};
    case NameState::Forward:
        // Set before the demandDefined test, so that the flag is reported along with the fault as
        // well.
        result.usesForwardName = true;
        if (context.demandDefined) return fail(ExpressionFault::MustBeDefinedBeforeUse);
        // A name with no value yet counts as 0 and marks the result provisional. One with a value
        // from an earlier pass is used as it is, unmarked.
        return {found.provisional ? std::uint16_t{0} : found.value, found.provisional, columns};
    case NameState::Undefined: return fail(ExpressionFault::UndefinedName);
    case NameState::SetNotYetSet: return fail(ExpressionFault::SetUsedBeforeSet);
    }
    return {};
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A lone term (a number, a register, a name, $) with nothing but blanks
// around it, the most common operand, into result without the token reader
// and the levels; false for any other text.
bool loneTerm(std::string_view line, ColumnRange range, const ExpressionContext& context, ExpressionResult& result) {
    std::size_t begin = range.begin;
    std::size_t end = range.end;
    while (begin < end && isBlank(line[begin])) ++begin;
    while (end > begin && isBlank(line[end - 1])) --end;
    // Blank text is left to the Evaluator, which meets the End token where a primary is due and
    // reports Syntax. Each return of false comes before a write to result.
    if (begin == end) return false;
    const std::string_view text = line.substr(begin, end - begin);
    const ColumnRange columns{begin, end};
    if (text == "$") {
        result.value = context.address;
        return true;
    }
    const bool number = text[0] >= '0' && text[0] <= '9';
    // The word must reach to the end of the text, so A+1 or 5 5 goes to the Evaluator.
    if ((!number && !isNameStart(text[0])) || nameEnd(text, 1) != text.size()) return false;
    if (number) {
        const NumberReading reading = readNumber(text);
        if (reading.fault) result.error = ExpressionError{*reading.fault, columns};
        result.value = reading.value;
        return true;
    }
    const std::uint64_t key = wordKey(text);
    const WordFacts word = wordFacts(key);
    // An operator word can be a whole expression: NUL alone is 0FFFFH, which the Evaluator works
    // out.
    if (word.operatorWord) return false;
    if (word.registerCode >= 0) {
        result.registerName = columns;
        result.value = static_cast<std::uint16_t>(static_cast<unsigned char>(word.registerCode));
        return true;
    }
    // A reserved word that is neither register nor operator cannot be a value. Evaluator::name
    // gives the same fault, and the two must stay in step.
    if (word.reserved) {
        result.error = ExpressionError{ExpressionFault::Syntax, columns};
        return true;
    }
    const Value value = symbolValue(text, key, columns, context, result);
    if (!result.error) {
        result.value = value.v;
        result.provisional = value.provisional;
    }
    return true;
}

// Each method starts with token_ on the first token it has not consumed and leaves it on the first
// one after its own part. After a fault the methods return without finishing the parse, so token_
// then has no set position.
class Evaluator {
public:
    // The first token must be loaded here, since run and the levels look at token_ before they
    // advance.
    Evaluator(std::string_view line, ColumnRange range, const ExpressionContext& context)
        : reader_(line, range), context_(context), range_(range) {
        advance();
    }

    ExpressionResult run() {
        const Value value = orLevel();
        // A complete expression followed by something else, such as 1 2 or a stray closing
        // parenthesis, stops the climb early and is caught here.
        if (!failed() && token_.kind != TokenKind::End) fail(ExpressionFault::Syntax, token_.columns);
        if (failed()) {
            result_.value = 0;
            return result_;
        }
        result_.value = value.v;
        result_.provisional = value.provisional;
        return result_;
    }

private:
    void advance() { token_ = reader_.next(); }
    bool failed() const { return result_.error.has_value(); }
    // Keeps the first fault and ignores later ones. The zero Value it returns is a filler, so
    // callers test failed() before they build on it.
    Value fail(ExpressionFault fault, ColumnRange columns) {
        if (!failed()) result_.error = ExpressionError{fault, columns};
        return {};
    }
    bool atOperator(std::initializer_list<Operator> ops) const {
        if (token_.kind != TokenKind::Operator) return false;
        for (Operator op : ops)
            if (token_.op == op) return true;
        return false;
    }

    // The columns run from the start of the left operand to the end of the right one, so a later
    // fault can point at the whole subexpression.
    static Value joined(const Value& a, const Value& b, std::uint16_t v) {
        return {v, a.provisional || b.provisional, {a.columns.begin, b.columns.end}};
    }

    // The binary operators by how tightly they bind: OR XOR 1, AND 2,
    // the relations 4, + - 5, * / MOD SHL SHR 6; 0 for any other. NOT
    // (3) takes a relation and what binds tighter; a sign (6) a product.
    static int levelOf(Operator op) {
        using enum Operator;
        switch (op) {
        case Or:
        case Xor: return 1;
        case And: return 2;
        case Eq:
        case Ne:
        case Lt:
        case Le:
        case Gt:
        case Ge: return 4;
        case Plus:
        case Minus: return 5;
        case Times:
        case Divide:
        case Mod:
        case Shl:
        case Shr: return 6;
        default: return 0;
        }
    }
    static constexpr int kNotLevel = 3;
    static constexpr int kSignLevel = 6;

    // The operators OR XOR at the loosest, then each level down to the
    // primaries, in one climb: the operand of a binary operator of level L
    // holds only operators above L, so that every level is left-associative.
    Value orLevel() { return climb(1); }

    // The expression from here whose binary operators are of level min or above.
    Value climb(int min) {
        // The min tests limit where a unary operator may stand. In 2 + -3 the right operand is
        // climbed with min 6, so the sign is accepted; in 2 * -3 min is 7, and the sign reaches
        // primary and is a Syntax fault. In the same way 1 + NOT 2 is a fault, while 1 AND NOT 2
        // is not.
        Value value = min <= kNotLevel && atOperator({Operator::Not})                      ? notLevel()
                      : min <= kSignLevel && atOperator({Operator::Plus, Operator::Minus}) ? signedTerm()
                                                                                           : prefixLevel();
        while (!failed() && token_.kind == TokenKind::Operator) {
            const Operator op = token_.op;
            const int level = levelOf(op);
            if (level < min || level == 0) break;
            advance();
            // One level higher makes equal operators group to the left. In 10 - 4 - 3 the right
            // operand is climbed with min 6 and stops at the second minus, so the loop computes 6
            // and then 3. In 1 + 2 * 3 the same climb takes in the product, giving 1 + 6.
            const Value right = climb(level + 1);
            if (failed()) break;
            // Level 6 goes to combine, which needs the marks and columns of both operands for a
            // zero divisor. The operators in apply cannot fault.
            value = joined(value, right, level == 6 ? combine(op, value, right) : apply(op, value.v, right.v));
        }
        return value;
    }

    static std::uint16_t apply(Operator op, std::uint16_t a, std::uint16_t b) {
        using enum Operator;
        // The relations compare unsigned values, so -1 LT 1 is 0FFFFH < 1 and gives 0.
        switch (op) {
        case Or: return a | b;
        case Xor: return a ^ b;
        case And: return a & b;
        case Eq: return a == b ? kTrue : 0;
        case Ne: return a != b ? kTrue : 0;
        case Lt: return a < b ? kTrue : 0;
        case Le: return a <= b ? kTrue : 0;
        case Gt: return a > b ? kTrue : 0;
        case Ge: return a >= b ? kTrue : 0;
        case Plus: return word(a + b);
        // The added 10000H keeps the difference from going below zero before it is cut to 16 bits:
        // 3 - 5 becomes 0FFFEH.
        default: return word(a + 0x10000u - b);  // Minus
        }
    }

    Value notLevel() {
        bool invert = false;
        const std::size_t begin = token_.columns.begin;
        // A run of NOTs is counted in a loop and cancels in pairs. Recursion would let a long run
        // deepen the stack, as kMaxNesting counts parentheses alone.
        for (; atOperator({Operator::Not}); advance()) invert = !invert;
        // The operand takes in relations and what binds tighter, so NOT 1 EQ 2 is NOT (1 EQ 2),
        // which is 0FFFFH. An AND or OR is left to the caller's loop.
        Value value = climb(kNotLevel + 1);
        if (invert) value = {word(~value.v & 0xFFFFu), value.provisional, {begin, value.columns.end}};
        return value;
    }

    // A product with its unary signs, which bind like the binary ones.
    Value signedTerm() {
        bool negate = false;
        const std::size_t begin = token_.columns.begin;
        for (; atOperator({Operator::Plus, Operator::Minus}); advance())
            if (token_.op == Operator::Minus) negate = !negate;
        // The sign covers a whole product: -2*3 negates 6, while -2+3 negates 2 and leaves the
        // plus to the caller.
        Value value = climb(kSignLevel);
        // Negating 0 gives 10000H, which word cuts back to 0.
        if (negate) value = {word(0x10000u - value.v), value.provisional, {begin, value.columns.end}};
        return value;
    }

    std::uint16_t combine(Operator op, const Value& a, const Value& b) {
        const unsigned x = a.v, y = b.v;
        switch (op) {
        // Even 0FFFFH times 0FFFFH fits in 32 unsigned bits, so the product is exact until word
        // cuts it.
        case Operator::Times: return word(x * y);
        // A shift by 16 or more moves out all the bits. The test also keeps y below the width of
        // unsigned, where C++ leaves a shift undefined.
        case Operator::Shl: return y >= 16 ? 0 : word(x << y);
        case Operator::Shr: return y >= 16 ? 0 : word(x >> y);
        default: break;
        }
        if (y == 0) {
            // A divisor no pass has settled yet may still turn out nonzero.
            if (!b.provisional) fail(ExpressionFault::DivisionByZero, {a.columns.begin, b.columns.end});
            // The 0 stands in for the quotient or remainder. When b is provisional, joined marks
            // the result provisional too, so the 0 does not pass for a settled value.
            return 0;
        }
        return word(op == Operator::Divide ? x / y : x % y);
    }

    // Level 2: HIGH, LOW and NUL before a primary.
    Value prefixLevel() {
        // Without HIGH or LOW, the usual case, no vector is built.
        if (!atOperator({Operator::High, Operator::Low})) return atOperator({Operator::Nul}) ? nul() : primary();
        std::vector<Operator> prefixes;
        const std::size_t begin = token_.columns.begin;
        for (; atOperator({Operator::High, Operator::Low}); advance()) prefixes.push_back(token_.op);
        Value value = atOperator({Operator::Nul}) ? nul() : primary();
        // The prefix nearest the operand applies first, hence the reverse order: LOW HIGH 1234H
        // takes 12H and then its low byte, 12H, while HIGH LOW 1234H takes 34H and then 0.
        for (auto op = prefixes.rbegin(); op != prefixes.rend(); ++op)
            value.v = *op == Operator::High ? word(value.v >> 8) : word(value.v & 0xFFu);
        value.columns.begin = begin;
        return value;
    }

    // NUL takes the raw text to the end of the expression: true when it is blank.
    Value nul() {
        const std::size_t begin = token_.columns.begin;
        const ColumnRange rest{token_.columns.begin, range_.end};
        bool blank = true;
        // Starts right behind the word NUL and looks at raw characters, so operators and
        // parentheses there count as text. The clamped range keeps the index inside the line.
        for (std::size_t i = token_.columns.end; i < rest.end; ++i)
            if (reader_.line()[i] != ' ' && reader_.line()[i] != '\t') blank = false;
        // NUL is still the lookahead token, so nothing behind it has been read yet. Skipping first
        // makes advance load End, which the levels above take as the end of the expression.
        reader_.skipToEnd();
        advance();
        return {blank ? kTrue : std::uint16_t{0}, false, {begin, rest.end}};
    }

    Value primary() {
        // A copy, because advance overwrites token_ while the token's text and columns are still
        // needed.
        const Token token = token_;
        switch (token.kind) {
        case TokenKind::Number: {
            advance();
            const NumberReading reading = readNumber(token.text);
            if (reading.fault) return fail(*reading.fault, token.columns);
            return {reading.value, false, token.columns};
        }
        case TokenKind::Quoted: advance(); return characterConstant(token);
        case TokenKind::Dollar: advance(); return {context_.address, false, token.columns};
        case TokenKind::Name: advance(); return name(token);
        case TokenKind::LeftParen: return parenthesized();
        default: return fail(ExpressionFault::Syntax, token.columns);
        }
    }

    Value characterConstant(const Token& token) {
        if (!token.closed) return fail(ExpressionFault::Syntax, token.columns);
        std::string chars;
        // Runs between the two enclosing apostrophes. An apostrophe inside is written twice, so it
        // is added once and its twin skipped: '''' yields one character, 27H.
        for (std::size_t i = 1; i + 1 < token.text.size(); ++i) {
            chars += token.text[i];
            if (token.text[i] == '\'') ++i;
        }
        if (chars.empty() || chars.size() > 2) return fail(ExpressionFault::BadCharacterConstant, token.columns);
        unsigned value = 0;
        // The first character lands in the high byte: 'AB' is 4142H and 'A' is 41H. The cast to
        // unsigned char stops a negative char from filling the upper bits.
        for (char c : chars) value = (value << 8) | static_cast<unsigned char>(c);
        return {word(value), false, token.columns};
    }

    Value name(const Token& token) {
        const WordFacts word = token.word;
        if (word.registerCode >= 0) {
            // A register is a valid number here, its code. The columns of the first one are noted
            // so that the caller can warn.
            if (!result_.registerName) result_.registerName = token.columns;
            return {static_cast<std::uint16_t>(word.registerCode), false, token.columns};
        }
        if (word.reserved) return fail(ExpressionFault::Syntax, token.columns);
        return symbolValue(token.text, token.key, token.columns, context_, result_);
    }

    Value parenthesized() {
        const std::size_t open = token_.columns.begin;
        advance();
        if (token_.kind == TokenKind::Name && token_.word.mnemonic) return instruction(open);
        // The hundredth open parenthesis still passes and the next one faults. Depth is not
        // restored after a fault, as the evaluation ends with it.
        if (++depth_ > kMaxNesting) return fail(ExpressionFault::TooDeeplyNested, {open, open + 1});
        Value value = orLevel();
        // Parentheses side by side must not add up; just the ones open at the same time count.
        --depth_;
        if (failed()) return {};
        if (token_.kind != TokenKind::RightParen) return fail(ExpressionFault::Syntax, token_.columns);
        value.columns = {open, token_.columns.end};
        advance();
        return value;
    }

    // The instruction from the mnemonic (token_) to the matching parenthesis.
    Value instruction(std::size_t open) {
        const std::size_t begin = token_.columns.begin;
        // The opening parenthesis is already consumed, so depth starts at 1.
        int depth = 1;
        Token t = token_;
        std::size_t end = begin;
        // Reads past token_ straight from the reader, so token_ is stale until the advance below.
        // Going by tokens keeps a quoted parenthesis from counting: in (MVI A,')') the quote is
        // one token and the last parenthesis closes.
        for (; t.kind != TokenKind::End; t = reader_.next()) {
            if (t.kind == TokenKind::LeftParen) ++depth;
            if (t.kind == TokenKind::RightParen && --depth == 0) break;
            // Ends behind the last token before the closing parenthesis, so blanks in front of it
            // are not part of the instruction's text.
            end = t.columns.end;
        }
        if (t.kind == TokenKind::End) return fail(ExpressionFault::Syntax, t.columns);
        const ColumnRange columns{open, t.columns.end};
        advance();
        const std::string_view text = reader_.line().substr(begin, end - begin);
        const std::optional<std::uint8_t> byte =
            context_.instructions ? context_.instructions->firstByte(text) : std::nullopt;
        if (!byte) return fail(ExpressionFault::BadInstruction, columns);
        return {*byte, false, columns};
    }

    TokenReader reader_;
    // A reference, so the context must outlive the evaluation.
    const ExpressionContext& context_;
    ColumnRange range_;
    Token token_;
    ExpressionResult result_;
    int depth_ = 0;
};

// The end is clamped first and begin then against it, giving begin <= end <= line.size(). For a
// line of 5 bytes, [7, 9) becomes the empty range [5, 5).
ColumnRange withinLine(std::string_view line, ColumnRange range) {
    range.end = std::min(range.end, line.size());
    range.begin = std::min(range.begin, range.end);
    return range;
}

}  // namespace

std::string_view faultMessage(ExpressionFault fault) {
    switch (fault) {
    case ExpressionFault::Syntax: return "Syntax error in expression";
    case ExpressionFault::DivisionByZero: return "Division by zero";
    case ExpressionFault::BadNumber: return "Invalid digit in number";
    case ExpressionFault::NumberTooLarge: return "Number more than 16-bits in length";
    case ExpressionFault::BadCharacterConstant: return "Character constant of other than 1 or 2 characters";
    case ExpressionFault::UndefinedName: return "Undefined symbol";
    case ExpressionFault::MustBeDefinedBeforeUse: return "Symbol must be defined before use";
    case ExpressionFault::SetUsedBeforeSet: return "SET symbol used before its first SET";
    case ExpressionFault::BadInstruction: return "Invalid instruction in parentheses";
    case ExpressionFault::TooDeeplyNested: return "Expression nested too deeply";
    case ExpressionFault::ByteDoesNotFit: return "Operand value too large for 1-byte";
    }
    // Reached just for a value that is none of the enumerators.
    return "Invalid expression";
}

ExpressionResult evaluateExpression(std::string_view line, ColumnRange expression, const ExpressionContext& context) {
    expression = withinLine(line, expression);
    if (ExpressionResult result; loneTerm(line, expression, context, result)) return result;
    return Evaluator(line, expression, context).run();
}

ExpressionResult evaluateByte(std::string_view line, ColumnRange expression, const ExpressionContext& context) {
    // Clamped here as well, because the ByteDoesNotFit fault below reports these columns.
    expression = withinLine(line, expression);
    ExpressionResult result = evaluateExpression(line, expression, context);
    if (result.error) return result;
    // A provisional value may still change in a later pass, so it is cut to its low byte without a
    // fault. Of the settled ones, 0FFFEH passes as 0FEH and 100H faults with value 0.
    if (!result.provisional && !fitsInByte(result.value))
        result.error = ExpressionError{ExpressionFault::ByteDoesNotFit, expression};
    result.value = static_cast<std::uint16_t>(result.value & 0xFFu);
    return result;
}

}  // namespace pellux::extended
