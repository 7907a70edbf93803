// The classic field split seen from the editor: each token's kind and
// columns of the raw line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/line_tokens.h"

using pellux::lsp::LineToken;
using pellux::lsp::TokenKind;

namespace {

// A token as "KIND@START+LENGTH:TEXT".
std::string describe(const LineToken& token) {
    // The array is indexed by the enumerator's integer value, so its order must follow TokenKind:
    // the eleven names stand for the values 0 to 10. A kind inserted in the middle would shift the
    // names after it, and a twelfth would read past the end.
    static const char* const kNames[] = {"label", "instr", "dir",  "unknown", "reg",    "num",
                                         "text",  "op",    "name", "comment", "control"};
    return std::string(kNames[static_cast<int>(token.kind)]) + "@" + std::to_string(token.start) + "+" +
           std::to_string(token.length) + ":" + token.text;
}

// lineTokens gets the line alone here, so its defaults for the language and the first-line flag
// apply; the control-line test passes both itself.
std::vector<std::string> describeLine(const std::string& line) {
    std::vector<std::string> out;
    for (const LineToken& token : pellux::lsp::lineTokens(line)) out.push_back(describe(token));
    return out;
}

TEST(LineTokens, FieldsAsTheAssemblerCutsThem) {
    struct Case {
        std::string line;
        std::vector<std::string> tokens;
    };
    // Columns count from 0, and a token's text is in upper case unless it is quoted or a comment.
    // In the first line the label covers 0 to 4, the colon at 5 yields no token, LXI begins at 8
    // and the comma at 14 is skipped as well. TITLE takes its operand as one text without the
    // trailing blanks, hence 8+9 in a line of 19 characters.
    const std::vector<Case> cases = {
        {"start:  lxi sp,stack ; go",
         {"label@0+5:START", "instr@8+3:LXI", "reg@12+2:SP", "name@15+5:STACK", "comment@21+4:; go"}},
        {"LOOP MOV A,M", {"label@0+4:LOOP", "instr@5+3:MOV", "reg@9+1:A", "reg@11+1:M"}},
        // Tabs count as one character of the raw line.
        {"X\tEQU\t10H", {"label@0+1:X", "dir@2+3:EQU", "num@6+3:10H"}},
        {"\tMVI\tA,'a'+1", {"instr@1+3:MVI", "reg@5+1:A", "text@7+3:'a'", "op@10+1:+", "num@11+1:1"}},
        {" DB 'Hi, there',0DH", {"dir@1+2:DB", "text@4+11:'Hi, there'", "num@16+3:0DH"}},
        {" DW $-2,LAB@4",
         {"dir@1+2:DW", "num@4+1:$", "op@5+1:-", "num@6+1:2", "name@8+3:LAB", "op@11+1:@", "num@12+1:4"}},
        // Only one operator counts: the right term is all the rest.
        {" LXI H,A+B+C", {"instr@1+3:LXI", "reg@5+1:H", "reg@7+1:A", "op@8+1:+", "name@9+3:B+C"}},
        {" TITLE  Main loop  ", {"dir@1+5:TITLE", "text@8+9:MAIN LOOP"}},
        {" ZAP 1", {"unknown@1+3:ZAP", "num@5+1:1"}},
        {"; only a comment", {"comment@0+16:; only a comment"}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(describeLine(c.line), c.tokens) << c.line;
}

TEST(LineTokens, ControlLinesAreNoLabels) {
    struct Case {
        std::string line;
        bool extended;
        bool firstLine;
        std::vector<std::string> tokens;
    };
    // The two flags decide what a leading dollar sign means. On a later classic line $CREF is a
    // label with NOP as its instruction, while the extended language takes $cref for a control
    // there too. X: NOP shows that an ordinary line keeps its fields in the extended language.
    const std::vector<Case> cases = {
        {"$CREF", true, true, {"control@0+5:$CREF"}},
        {"$cref", true, false, {"control@0+5:$CREF"}},
        {"$INCLUDE(:F1:ONE.ASM)\t; x",
         true,
         false,
         {"control@0+8:$INCLUDE", "text@8+13:(:F1:ONE.ASM)", "comment@22+3:; x"}},
        // A semicolon inside apostrophes is part of the text.
        {"$TITLE('a;b') ;c", true, false, {"control@0+6:$TITLE", "text@6+7:('a;b')", "comment@14+2:;c"}},
        {"$", true, false, {"control@0+1:$"}},
        {"X: NOP", true, false, {"label@0+1:X", "instr@3+3:NOP"}},
        // The classic language: $CREF asks for the file on line 1 alone.
        {"$CREF", false, true, {"control@0+5:$CREF"}},
        {"$CREF NOP", false, false, {"label@0+5:$CREF", "instr@6+3:NOP"}},
        {"$TITLE", false, true, {"label@0+6:$TITLE"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        for (const LineToken& token : pellux::lsp::lineTokens(c.line, c.extended, c.firstLine))
            seen.push_back(describe(token));
        EXPECT_EQ(seen, c.tokens) << c.line << (c.extended ? " (extended)" : "");
    }
}

TEST(LineTokens, TokenAtAColumnOrEndingThere) {
    const auto tokens = pellux::lsp::lineTokens("NEXT: JMP NEXT");
    ASSERT_NE(pellux::lsp::tokenAt(tokens, 2), nullptr);
    EXPECT_EQ(pellux::lsp::tokenAt(tokens, 2)->kind, TokenKind::LabelDefinition);
    // The operand NEXT covers 10 to 13, so column 14 finds it because a token's end column counts
    // as touching it. Column 5 lies past the label's end at 4 and before JMP at 6, so neither
    // token answers.
    EXPECT_EQ(pellux::lsp::tokenAt(tokens, 14)->kind, TokenKind::Name);  // at the line's end
    EXPECT_EQ(pellux::lsp::tokenAt(tokens, 5), nullptr);                 // the colon is no token
}

}  // namespace
