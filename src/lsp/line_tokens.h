#pragma once
// A source line cut as the assembler cuts it: label, mnemonic, the operand
// tokens and their terms, the comment. Columns are characters of the raw
// line (before tabs are expanded), as the editor counts them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pellux::lsp {

enum class TokenKind {
    LabelDefinition,  // the label field, without its ':'
    Instruction,      // a mnemonic of the opcode table
    Directive,        // DB DW DS ORG END EQU TITLE EJECT
    UnknownMnemonic,
    Register,  // A B C D E H L M SP PSW in an operand
    Number,    // a term that starts with a digit or sign, or '$'
    Text,      // a quoted character or text
    Operator,  // + - * / @ between two terms
    Name,      // a term that can only be a label
    Comment,
    Control,  // the word of a control line ($CREF, $INCLUDE, ...), its $ too
    // The extended language's macros, where the assembly knows them (see
    // tokensOf): the name on a MACRO line, and a call's mnemonic.
    MacroDefinition,
    MacroCall,
};

struct LineToken {
    TokenKind kind;
    std::size_t start = 0;  // characters of the raw line
    std::size_t length = 0;
    // The token as the assembler reads it (folded to upper case).
    std::string text;

    std::size_t end() const { return start + length; }
};

// The tokens of one line (without its line end), in column order.
std::vector<LineToken> lineTokens(std::string_view rawLine);
// The same for a line of a source in the language it was assembled in: a
// $ in column 1 starts a control line in the extended language, and only
// $CREF on the first line is one in the classic language (anywhere else
// it is a label).
std::vector<LineToken> lineTokens(std::string_view rawLine, bool extended, bool firstLine);

// The token that holds the character at `column`, or the one that ends
// there; nullptr for none.
const LineToken* tokenAt(const std::vector<LineToken>& tokens, std::size_t column);

bool isRegisterName(std::string_view name);

}  // namespace pellux::lsp
