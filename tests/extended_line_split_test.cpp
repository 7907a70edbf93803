// The line split of the extended language: statements at !, comments, the
// control line, the three ways a label stands, operands at the commas, and
// the columns of every field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extended/line_split.h"

namespace {

using pellux::extended::Field;
using pellux::extended::LabelForm;
using pellux::extended::SplitFault;
using pellux::extended::Statement;

// Gives a field as text@begin. The end is left out here; EveryFieldIsTheTextAtItsColumns checks it
// against the line.
std::string at(const Field& field) { return std::string(field.text) + "@" + std::to_string(field.columns.begin); }

// Each name but that of None ends in a colon because render puts the label straight behind it, as
// in "col1:LOOP@0". A value outside the enumerators falls through to "?".
const char* formName(LabelForm form) {
    switch (form) {
    case LabelForm::None: return "";
    case LabelForm::Colon: return "colon:";
    case LabelForm::FirstColumn: return "col1:";
    case LabelForm::BeforeDefiningWord: return "name:";
    }
    return "?";
}

const char* faultName(SplitFault fault) {
    switch (fault) {
    case SplitFault::StatementTooLong: return "too-long";
    case SplitFault::UnclosedQuote: return "open-quote";
    case SplitFault::LabelNotAName: return "not-a-name";
    case SplitFault::ReservedWordAsLabel: return "reserved";
    }
    return "?";
}

// One statement as one line of text: its columns, then each field present
// with its text and first column.
std::string render(const Statement& s) {
    std::string text = std::to_string(s.columns.begin) + "-" + std::to_string(s.columns.end);
    if (s.controlLine) text += " control";
    if (s.labelForm != LabelForm::None) text += std::string(" ") + formName(s.labelForm) + at(s.label);
    if (!s.keyword.text.empty()) text += " key:" + at(s.keyword);
    // The whole operand field is shown for control lines, where the cases list no separate
    // operands; for other statements the operands below stand for it.
    if (s.controlLine && !s.operandField.text.empty()) text += " field:" + at(s.operandField);
    // An empty operand still prints its place: " DB 1,,2" gives 1@4,@6,2@7, so a lost empty
    // operand shows.
    for (std::size_t i = 0; i < s.operands.size(); ++i) text += (i == 0 ? " ops:" : ",") + at(s.operands[i]);
    if (!s.comment.text.empty()) text += std::string(s.commentRepeated ? " comment:" : " quiet:") + at(s.comment);
    if (s.problem)
        text += std::string(" ") + faultName(s.problem->fault) + "@" + std::to_string(s.problem->columns.begin) + "-" +
                std::to_string(s.problem->columns.end);
    return text;
}

struct Case {
    std::string line;
    std::vector<std::string> statements;
};

// The two numbers are the statement's begin and end; the end stops where the comment begins, and a
// ! belongs to neither neighbour. "A!B!" thus gives 0-1, 2-3 and an empty statement at 4-4. An
// indented word is a label when a defining word follows, so SWAP is one before MACRO and a keyword
// before B,C. A faulty label is reported and the keyword behind it is still found.
const Case kCases[] = {
    {"", {"0-0"}},
    {"   ", {"0-3"}},
    {"LOOP:MOV A,B", {"0-12 colon:LOOP@0 key:MOV@5 ops:A@9,B@11"}},
    {"loop: mov a,b", {"0-13 colon:loop@0 key:mov@6 ops:a@10,b@12"}},
    {"  LOOP:  NOP", {"0-12 colon:LOOP@2 key:NOP@9"}},
    {"LOOP MOV A,B", {"0-12 col1:LOOP@0 key:MOV@5 ops:A@9,B@11"}},
    {"\tMOV\tA,\tB", {"0-9 key:MOV@1 ops:A@5,B@8"}},
    {"  NAME EQU 5", {"0-12 name:NAME@2 key:EQU@7 ops:5@11"}},
    {" x set x+1", {"0-10 name:x@1 key:set@3 ops:x+1@7"}},
    {" SWAP MACRO P1, P2", {"0-18 name:SWAP@1 key:MACRO@6 ops:P1@12,P2@16"}},
    {"MAX$LEN EQU 5", {"0-13 col1:MAX$LEN@0 key:EQU@8 ops:5@12"}},
    {" SWAP B,C", {"0-9 key:SWAP@1 ops:B@6,C@8"}},
    // Reserved words in column 1 are statements, never labels.
    {"END", {"0-3 key:END@0"}},
    {"RET", {"0-3 key:RET@0"}},
    {"ENDM", {"0-4 key:ENDM@0"}},
    {"else ; other side", {"0-5 key:else@0 comment:; other side@5"}},
    {" NOP: RET", {"0-9 colon:NOP@1 key:RET@6 reserved@1-5"}},
    {"LAB+1 NOP", {"0-9 key:NOP@6 not-a-name@0-5"}},
    {"1ABC NOP", {"0-8 key:NOP@5 not-a-name@0-4"}},
    // Comments, the quiet ;; and the ! between statements.
    {"; note ! CALL X", {"0-0 comment:; note @0", "8-15 key:CALL@9 ops:X@14"}},
    {" CALL X ;; quiet", {"0-8 key:CALL@1 ops:X@6 quiet:;; quiet@8"}},
    {" MVI A,1 ! MOV B,A", {"0-9 key:MVI@1 ops:A@5,1@7", "10-18 key:MOV@11 ops:B@15,A@17"}},
    {"A!B!", {"0-1 col1:A@0", "2-3 key:B@2", "4-4"}},
    {" DB 'a;b!c',0 ; it's ! NOP", {"0-14 key:DB@1 ops:'a;b!c'@4,0@12 comment:; it's @14", "22-26 key:NOP@23"}},
    {" DB 'It''s',''''", {"0-16 key:DB@1 ops:'It''s'@4,''''@12"}},
    {" CPI 'x ; y", {"0-11 key:CPI@1 ops:'x ; y@5 open-quote@5-11"}},
    // Operands: commas outside quotes and parentheses; < > in macro calls and IRP only.
    {" MVI A,HIGH (TABLE + 3) ; x", {"0-24 key:MVI@1 ops:A@5,HIGH (TABLE + 3)@7 comment:; x@24"}},
    {" DB 1,,2", {"0-8 key:DB@1 ops:1@4,@6,2@7"}},
    {" DB 1<2,3>4", {"0-11 key:DB@1 ops:1<2@4,3>4@8"}},
    {" LXI H,(1,2)", {"0-12 key:LXI@1 ops:H@5,(1,2)@7"}},
    {" SWAP <a,<b,c>>, d", {"0-18 key:SWAP@1 ops:<a,<b,c>>@6,d@17"}},
    {" SWAP 'dad <b,d>'", {"0-17 key:SWAP@1 ops:'dad <b,d>'@6"}},
    {" IRP P,<A,B,C>", {"0-14 key:IRP@1 ops:P@5,<A,B,C>@7"}},
    {" SWAP <a,b", {"0-10 key:SWAP@1 ops:<a,b@6"}},
    // A $ in column 1: one control statement, whatever follows.
    {"$INCLUDE(:F1:X.ASM) ; a ! b", {"0-20 control key:INCLUDE@1 field:(:F1:X.ASM)@8 comment:; a ! b@20"}},
    {"$TITLE('a;b!c')", {"0-15 control key:TITLE@1 field:('a;b!c')@6"}},
    {"$eject", {"0-6 control key:eject@1"}},
    {"$", {"0-1 control"}},
    {" $INCLUDE(X)", {"0-12 key:$INCLUDE(X)@1"}},
};

TEST(ExtendedLineSplit, StatementsFieldsAndColumns) {
    for (const Case& c : kCases) {
        std::vector<std::string> got;
        for (const Statement& s : pellux::extended::splitLine(c.line)) {
            got.push_back(render(s));
            if (s.problem) {
                EXPECT_FALSE(pellux::extended::splitFaultMessage(s.problem->fault).empty());
            }
        }
        EXPECT_EQ(got, c.statements) << c.line;
    }
}

TEST(ExtendedLineSplit, EveryFieldIsTheTextAtItsColumns) {
    for (const Case& c : kCases) {
        for (const Statement& s : pellux::extended::splitLine(c.line)) {
            std::vector<Field> fields = {s.label, s.keyword, s.operandField, s.comment};
            fields.insert(fields.end(), s.operands.begin(), s.operands.end());
            for (const Field& f : fields) {
                // Comes first because the next check takes size() from these columns and uses
                // begin as an offset into the line.
                ASSERT_LE(f.columns.begin, f.columns.end) << c.line;
                // Absent fields go through the same check, so their columns must select no text.
                EXPECT_EQ(f.text, std::string_view(c.line).substr(f.columns.begin, f.columns.size())) << c.line;
            }
        }
    }
}

TEST(ExtendedLineSplit, TheKeywordCarriesItsKeyAndWhatTheWordTablesSayOfIt) {
    for (const Case& c : kCases) {
        for (const Statement& s : pellux::extended::splitLine(c.line)) {
            // Worked out afresh from the text, so what the split stored must agree with the word
            // tables, also for the empty keyword of a blank or comment-only statement.
            const std::uint64_t key = pellux::extended::wordKey(s.keyword.text);
            const pellux::extended::WordFacts facts = pellux::extended::wordFacts(key);
            EXPECT_EQ(s.keywordKey, key) << c.line;
            EXPECT_EQ(s.keywordFacts.reserved, facts.reserved) << c.line;
            EXPECT_EQ(s.keywordFacts.mnemonic, facts.mnemonic) << c.line;
            EXPECT_EQ(s.keywordFacts.opcodeRow, facts.opcodeRow) << c.line;
        }
    }
}

TEST(ExtendedLineSplit, BlanksOfEveryMixAndLengthAroundTheFields) {
    // Runs that cross the sixteen- and eight-byte steps of the blank scans, either way.
    const std::string mixes[] = {" ", "\t", " \t", "\t ", "  \t\t "};
    for (const std::string& mix : mixes) {
        // Lengths 0 to 40 cover no padding, a run inside one step and runs across several steps of
        // sixteen.
        for (std::size_t length = 0; length <= 40; ++length) {
            // Repeats the mix character by character and stops at the wanted length: three of "
            // \t" are blank, tab, blank.
            std::string pad;
            while (pad.size() < length) pad += mix[pad.size() % mix.size()];
            const std::string operands = "A" + pad + "," + pad + "5";
            // One fixed blank keeps MVI out of column 1 and another keeps it apart from the
            // operand when the padding is empty: length 0 gives " MVI A,5;c", with the keyword at
            // 1 and the operands at 5.
            const std::string line = " " + pad + "MVI" + pad + " " + operands + pad + ";c";
            const std::vector<Statement> statements = pellux::extended::splitLine(line);
            ASSERT_EQ(statements.size(), 1u) << length;
            const Statement& s = statements[0];
            const std::size_t keywordAt = 1 + length;
            const std::size_t operandsAt = keywordAt + 3 + length + 1;
            EXPECT_EQ(at(s.keyword), "MVI@" + std::to_string(keywordAt)) << length;
            // The field ends at the 5: the padding before the comment must not be part of it.
            EXPECT_EQ(at(s.operandField), operands + "@" + std::to_string(operandsAt)) << length;
            ASSERT_EQ(s.operands.size(), 2u) << length;
            EXPECT_EQ(at(s.operands[0]), "A@" + std::to_string(operandsAt)) << length;
            EXPECT_EQ(at(s.operands[1]), "5@" + std::to_string(operandsAt + operands.size() - 1)) << length;
            EXPECT_EQ(at(s.comment), ";c@" + std::to_string(line.size() - 2)) << length;
        }
    }
}

TEST(ExtendedLineSplit, StatementsUpTo255Characters) {
    // " DB" is three characters, so 252 digits fill the statement to exactly 255.
    const std::string operand(255 - 3, '1');  // behind " DB"
    const std::string longComment = " ; " + std::string(1000, 'c');
    struct Limit {
        std::string line;
        bool tooLong;
    };
    // Blanks and a comment at the end do not count, so the third row passes with over a thousand
    // characters. On the control line, 8 characters before the title and 2 after it leave room for
    // 245. In the last row the count starts again behind the !, and " DB" with 253 digits is 256.
    const Limit limits[] = {
        {" DB" + operand, false},
        {" DB" + operand + "1", true},
        {" DB" + operand + "   " + longComment, false},
        {"$TITLE('" + std::string(245, 't') + "')", false},
        {"$TITLE('" + std::string(246, 't') + "')", true},
        {"NOP ! DB" + operand + "1", true},
    };
    for (const Limit& limit : limits) {
        const Statement last = pellux::extended::splitLine(limit.line).back();
        EXPECT_EQ(last.problem.has_value() && last.problem->fault == SplitFault::StatementTooLong, limit.tooLong)
            << limit.line.size();
        if (limit.tooLong) {
            // A statement over the limit comes back without keyword and operands, so a caller has
            // no cut-off text to act on.
            EXPECT_TRUE(last.keyword.text.empty() && last.operands.empty());
        }
    }
}

TEST(ExtendedLineSplit, AStatementEndsAtTheFirstSemicolonOrBangWhereverItStands) {
    // The end is looked for sixteen or eight bytes a step: every place
    // within and across those steps, before and after a quote that hides
    // one; a control line is never cut at a !.
    for (std::size_t place = 0; place < 40; ++place) {
        const std::string digits(place, '1');
        // " DB " is four characters, so the mark under test stands right behind them and the
        // digits.
        const std::size_t end = 4 + place;
        // A ! inside a comment still ends it, so d becomes a second statement.
        const std::vector<Statement> commented = pellux::extended::splitLine(" DB " + digits + ";c!d");
        ASSERT_EQ(commented.size(), 2u) << place;
        EXPECT_EQ(commented[0].columns.end, end) << place;
        EXPECT_EQ(commented[0].comment.columns.begin, end) << place;
        const std::vector<Statement> two = pellux::extended::splitLine(" DB " + digits + "! NOP");
        ASSERT_EQ(two.size(), 2u) << place;
        EXPECT_EQ(two[0].columns.end, end) << place;
        // The quoted text is seven characters, and the doubled apostrophe does not end it. The
        // marks inside must not cut the statement, which runs to the ; at end + 7.
        const std::vector<Statement> quoted = pellux::extended::splitLine(" DB " + digits + "';!'';'; c");
        ASSERT_EQ(quoted.size(), 1u) << place;
        EXPECT_EQ(quoted[0].columns.end, end + 7) << place;
        // With no closing apostrophe the rest of the line belongs to the text: one statement, and
        // a fault that begins at the apostrophe.
        const std::vector<Statement> open = pellux::extended::splitLine(" DB " + digits + "';!");
        ASSERT_EQ(open.size(), 1u) << place;
        ASSERT_TRUE(open[0].problem.has_value()) << place;
        EXPECT_EQ(open[0].problem->fault, SplitFault::UnclosedQuote) << place;
        EXPECT_EQ(open[0].problem->columns.begin, end) << place;
        const std::string title = "$TITLE(" + digits + "!x)";
        const std::vector<Statement> control = pellux::extended::splitLine(title);
        ASSERT_EQ(control.size(), 1u) << place;
        EXPECT_EQ(control[0].columns.end, title.size()) << place;
        // A ; does end a control line. The blank before it counts into the statement, hence the +
        // 1.
        EXPECT_EQ(pellux::extended::splitLine(title + " ;c").front().columns.end, title.size() + 1) << place;
    }
}

TEST(ExtendedLineSplit, RecordsReusedFromLineToLineSplitAsNewOnes) {
    // Long and short lines take turns: three statements, then one, later a control line and an
    // empty line, so that labels, operands, comments or control marks left from one line would
    // show in a later one.
    const char* const lines[] = {
        "A: MVI A,1 ! B: DW 1,2,3 ; c ! NOP",
        " NOP",
        "X EQU 5 ;; kept out",
        "$TITLE('t')",
        "",
        " DB 'a,b',(1,2)",
        "LOOP: JMP LOOP ! ! RET",
    };
    // Lives outside both loops; the second round lets the first line meet what the last one left
    // behind.
    std::vector<Statement> reused;
    for (int round = 0; round < 2; ++round) {
        for (const char* line : lines) {
            pellux::extended::splitLine(line, reused);
            std::vector<std::string> got, fresh;
            for (const Statement& s : reused) got.push_back(render(s));
            for (const Statement& s : pellux::extended::splitLine(line)) fresh.push_back(render(s));
            EXPECT_EQ(got, fresh) << line;
        }
    }
}

}  // namespace
