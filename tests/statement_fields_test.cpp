// Statement fields: the comment cut at the first semicolon, the 80-column
// limit, folding outside quotes and the four fields; the token scanner that
// DB and DW walk their lists with.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/current_line.h"
#include "core/fault_reporter.h"
#include "engine_fixture.h"
#include "source/statement_fields.h"

using pellux::testing::CollectingFaults;
using pellux::testing::Engine;
using pellux::testing::Messages;

namespace {

// Checks how a source line is cut into label, mnemonic and two operands, and how its text is
// folded to upper case in place. A table of lines with hand-written results fixes the basic rules,
// and further tests take the column limit, quotes that run past it and the walk over an operand
// list. The last test builds random lines and compares the one-pass split and the two-step split
// with a plain reference made of successive token scans. All these paths work on a CurrentLine,
// whose scan positions carry over from one scan to the next, so the order of the calls matters.
struct Split {
    // Length of the statement part: blanks before the semicolon count, the semicolon does not, so
    // "   ; note" gives 3.
    int statementEnd;
    std::string label, mnemonic, operand1, operand2;
    std::string folded;  // the line after splitting; "=" for unchanged
};

struct Case {
    std::string line;
    Split expected;
};

// The first semicolon ends the statement even inside quotes, but a token that opens with a quote
// still runs to its closing quote: " DB 'a;b'" gives 6 and yet the operand is 'a;b' whole. A quote
// that never closes protects nothing, so 'abc def is folded and split at the blank. A quote in
// mid-token stops folding but not the split, hence B'c from b'c d'e.
const Case kCases[] = {
    {"", {0, "", "", "", "", "="}},
    {";Comment", {0, "", "", "", "", "="}},
    {"   ", {3, "", "", "", "", "="}},
    {"   ; note", {3, "", "", "", "", "="}},
    {"LOOP:", {5, "LOOP", "", "", "", "="}},
    {"loop", {4, "LOOP", "", "", "", "LOOP"}},
    {"X::", {3, "X:", "", "", "", "="}},
    {": NOP", {5, "", "NOP", "", "", "="}},
    {"LOOP:MOV A,B", {12, "LOOP:MOV", "A", "B", "", "="}},
    {"MOV A,B", {7, "MOV", "A", "B", "", "="}},
    {" mov a,b,h", {10, "", "MOV", "A", "B", " MOV A,B,H"}},
    {" mvi a,'x' ; load x", {11, "", "MVI", "A", "'x'", " MVI A,'x' ; load x"}},
    {" MVI A,' '", {10, "", "MVI", "A", "' '", "="}},
    {" MVI A,','", {10, "", "MVI", "A", "','", "="}},
    {" MVI A,'x'+1", {12, "", "MVI", "A", "'x'+1", "="}},
    {" db 'abc def", {12, "", "DB", "'ABC", "DEF", " DB 'ABC DEF"}},
    {" DB 'a;b'", {6, "", "DB", "'a;b'", "", "="}},
    {"lab: db 'It''s',x ; Mixed", {18, "LAB", "DB", "'It''s'", "X", "LAB: DB 'It''s',X ; Mixed"}},
    {"it's a label", {12, "IT'S", "A", "LABEL", "", "IT'S A LABEL"}},
    {" mov a,b'c d'e", {14, "", "MOV", "A", "B'c", " MOV A,B'c d'E"}},
    {",", {1, "", "", "", "", "="}},
    {",  ; x", {3, "", "", "", "", "="}},
    {",x nop", {6, "X", "NOP", "", "", ",X NOP"}},
    {" ,,nop,,1,,2", {12, "", "NOP", "1", "2", " ,,NOP,,1,,2"}},
    {"$cref", {5, "$CREF", "", "", "", "$CREF"}},
    {" db 0,\x84\xe4z", {9, "", "DB", "0", "\x84\xe4Z", " DB 0,\x84\xe4Z"}},
};

TEST(StatementFields, SplitFoldAndCut) {
    for (const Case& c : kCases) {
        pellux::CurrentLine line;
        CollectingFaults faults;  // as pass 2 shows them
        line.sourceLine = c.line;
        pellux::splitStatement(line, faults);
        const Split& e = c.expected;
        EXPECT_EQ(line.statementEnd, e.statementEnd) << c.line;
        EXPECT_EQ(line.labelField, e.label) << c.line;
        EXPECT_EQ(line.mnemonicField, e.mnemonic) << c.line;
        EXPECT_EQ(line.operand1Field, e.operand1) << c.line;
        EXPECT_EQ(line.operand2Field, e.operand2) << c.line;
        // The split folds sourceLine itself, so the untouched text in the table serves as the
        // expected value for "=".
        EXPECT_EQ(line.sourceLine, e.folded == "=" ? c.line : e.folded) << c.line;
        EXPECT_EQ(faults.messages, Messages{}) << c.line;
        EXPECT_FALSE(line.lineHasError) << c.line;
    }
}

struct Limit {
    std::string line;
    int statementEnd;
    bool truncated;
};

// The limits are exact: " DB " takes 4 columns, so 76 more make 80 and pass, while 77 make 81 and
// are cut.
TEST(StatementFields, TheStatementPartIsCutAtEightyColumnsAndReportedInPass2) {
    const std::string fill(100, 'x');
    const Limit cases[] = {
        {" DB " + fill.substr(0, 76), 80, false},
        {" DB " + fill.substr(0, 77), 80, true},
        {" DB " + fill.substr(0, 45) + ";" + fill.substr(0, 70), 49, false},  // a long comment is no fault
    };
    for (const Limit& c : cases) {
        for (int pass : {1, 2}) {
            // Each pass needs a fresh line, because a split changes the text and may leave the
            // error mark set.
            pellux::CurrentLine line;
            line.sourceLine = c.line;
            // Pass 1 only marks the line; pass 2 shows the fault.
            pellux::LineMarker marks(line);
            CollectingFaults shown;
            // The cast gives both branches the common base type; the two reporter classes are
            // unrelated to each other, so the conditional would not compile without it.
            pellux::FaultReporter& faults = pass == 1 ? static_cast<pellux::FaultReporter&>(marks) : shown;
            pellux::splitStatement(line, faults);
            EXPECT_EQ(line.statementEnd, c.statementEnd) << c.line.size();
            // The operand starts behind the 4 columns of " DB " and fills the rest of the
            // statement, so a cut at 80 leaves 76 characters.
            EXPECT_EQ(line.operand1Field.size(), static_cast<std::size_t>(c.statementEnd - 4));
            const Messages expected = c.truncated && pass == 2 ? Messages{"Source line truncated"} : Messages{};
            EXPECT_EQ(shown.messages, expected) << c.line.size() << " in pass " << pass;
            EXPECT_EQ(line.lineHasError, c.truncated && pass == 1) << c.line.size() << " in pass " << pass;
        }
    }
    // A whole run shows the fault once, in pass 2, for a line that pass 1
    // splits too (a label keeps it off the short way).
    Engine engine;
    // Trailing blanks count towards the limit: 9 characters and 72 blanks make 81 columns, one too
    // many.
    const auto lines = engine.assemble("HERE: NOP" + std::string(72, ' ') + "\n END\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].messages, Messages{"Source line truncated"});
    EXPECT_EQ(lines[1].messages, Messages{});
    const std::string& console = engine.consoleText();
    const std::size_t first = console.find("Source line truncated");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(console.find("Source line truncated", first + 1), std::string::npos) << console;
}

TEST(StatementFields, FoldingStopsAtColumnEightyAndAQuoteMayCloseBeyondIt) {
    pellux::CurrentLine line;
    CollectingFaults faults;
    // 4 + 80 = 84 columns: the 76 letters up to column 80 are folded and the last four stay as
    // they were.
    line.sourceLine = " db " + std::string(80, 'a');
    pellux::splitStatement(line, faults);
    EXPECT_EQ(line.sourceLine, " DB " + std::string(76, 'A') + "aaaa");

    // The quote opens in column 5 and closes in column 96. The token starts inside the limit, so
    // it is taken whole, but the next scan would start beyond column 80.
    line.sourceLine = " db '" + std::string(90, 'q') + "' ,1";
    pellux::splitStatement(line, faults);
    EXPECT_EQ(line.operand1Field, "'" + std::string(90, 'q') + "'");
    EXPECT_EQ(line.operand2Field, "");  // nothing is scanned behind that quote
}

TEST(StatementFields, TheScannerWalksTheListFromBehindTheMnemonic) {
    pellux::CurrentLine line;
    CollectingFaults faults;
    line.sourceLine = " db 1 2,,3 'x, y' 'a;b' ; tail";
    pellux::splitStatement(line, faults);
    EXPECT_EQ(line.operandListStart, 4);
    // Scan positions are columns counted from 1: "db" fills columns 2 and 3, so the list starts at
    // 4. Both ends are set back because the split has already moved them over the first operands.
    line.scanStart = line.scanEnd = line.operandListStart;
    std::vector<std::string> tokens;
    // The semicolon inside 'a;b' puts statementEnd at 20. That token starts in column 19, so it is
    // still found, and its closing quote carries the scan past the end, which stops the loop.
    while (line.scanStart < line.statementEnd) {
        if (!pellux::scanToken(line)) break;
        tokens.emplace_back(line.token);
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"1", "2", "3", "'x, y'", "'a;b'"}));
    // A scan that finds nothing says so and keeps the last token.
    line.scanStart = line.statementEnd + 1;
    EXPECT_FALSE(pellux::scanToken(line));
    EXPECT_EQ(line.token, "'a;b'");
    EXPECT_EQ(faults.messages, Messages{});
}

// The fields as four scans of scanToken cut them, one after the other.
void splitByScans(pellux::CurrentLine& line) {
    line.scanStart = line.scanEnd = 1;
    line.labelField = line.mnemonicField = line.operand1Field = line.operand2Field = {};
    // Without a semicolon find gives npos, the largest value, so the minimum falls back to the
    // length of the line.
    std::size_t length = std::min<std::size_t>(line.sourceLine.find(';'), line.sourceLine.size());
    line.statementEnd = static_cast<int>(std::min<std::size_t>(length, 80));
    // An empty line or one that starts with a semicolon leaves here, before folding and with
    // operandListStart and token untouched.
    if (line.statementEnd == 0) return;
    pellux::foldToUpperCase(line);
    // Text in column 1 makes the first token a label; after a blank the first token is the
    // mnemonic.
    if (line.sourceLine[0] != ' ' && pellux::scanToken(line)) {
        line.labelField = line.token;
        // One colon goes, no more: "X::" leaves "X:", and a lone ":" leaves an empty label.
        if (line.labelField.back() == ':') line.labelField.remove_suffix(1);
    }
    if (!pellux::scanToken(line)) return;
    line.mnemonicField = line.token;
    // Must be taken before the operand scans below, which move scanStart on.
    line.operandListStart = line.scanStart;
    if (!pellux::scanToken(line)) return;
    line.operand1Field = line.token;
    if (pellux::scanToken(line)) line.operand2Field = line.token;
}

// A snapshot in strings of its own, so that two lines compare by content. The error mark is left
// out because splitByScans takes no reporter and cannot set it.
struct Fields {
    std::string sourceLine, label, mnemonic, operand1, operand2, token;
    int statementEnd, operandListStart, scanStart, scanEnd;
    bool operator==(const Fields&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to print both sides when a
// comparison fails.
void PrintTo(const Fields& f, std::ostream* out) {
    *out << "[" << f.sourceLine << "] " << f.label << "|" << f.mnemonic << "|" << f.operand1 << "|" << f.operand2
         << " token " << f.token << " end " << f.statementEnd << " list " << f.operandListStart << " scan "
         << f.scanStart << "-" << f.scanEnd;
}

Fields fieldsOf(const pellux::CurrentLine& line) {
    return {line.sourceLine,
            std::string(line.labelField),
            std::string(line.mnemonicField),
            std::string(line.operand1Field),
            std::string(line.operand2Field),
            std::string(line.token),
            line.statementEnd,
            line.operandListStart,
            line.scanStart,
            line.scanEnd};
}

TEST(StatementFields, OnePassCutsWhatTheScansCut) {
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 random(1);
    // clang-format off
    const std::string pieces[] = {" ", " ", "  ", "        ", ",", ",", "'", "'", ";", ":", "a", "b", "Z", "9",
                                  "mov", "DB", "x'y", "\xe9", "lab:", std::string(40, ' '), std::string(30, 'q')};
    // clang-format on
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        // 0 to 11 pieces, so empty lines occur, and the pieces of 40 blanks and 30 letters can
        // take a line past column 80.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        pellux::CurrentLine byScans, inOnePass, inTwoSteps;
        for (pellux::CurrentLine* line : {&byScans, &inOnePass, &inTwoSteps}) {
            line->sourceLine = text;
            // What the line before left behind stays where no scan finds a token.
            line->token = "before";
            line->operandListStart = 99;
        }
        splitByScans(byScans);
        // Pass 1: a fault only marks the line.
        pellux::LineMarker onePassMarks(inOnePass), twoStepsMarks(inTwoSteps);
        pellux::splitStatement(inOnePass, onePassMarks);
        EXPECT_EQ(fieldsOf(byScans), fieldsOf(inOnePass)) << text;
        // Pass 1: the mnemonic first, the operands when a directive wants them.
        pellux::splitLabelAndMnemonic(inTwoSteps, twoStepsMarks);
        // Copied now, because cutOperandFields below goes on with the same line and fills in its
        // operands.
        Fields firstStep = fieldsOf(inTwoSteps);
        EXPECT_EQ(firstStep.operand1, "") << text;
        EXPECT_EQ(firstStep.mnemonic, fieldsOf(byScans).mnemonic) << text;
        EXPECT_EQ(firstStep.label, fieldsOf(byScans).label) << text;
        // Both mark a statement part beyond 80 columns, and nothing else.
        const bool tooLong = std::min(text.find(';'), text.size()) > 80;
        EXPECT_EQ(inOnePass.lineHasError, tooLong) << text;
        EXPECT_EQ(inTwoSteps.lineHasError, tooLong) << text;
        // The operands are cut from where the mnemonic scan stopped, so this step is taken just
        // for lines that have a mnemonic.
        if (!firstStep.mnemonic.empty()) {
            pellux::cutOperandFields(inTwoSteps);
            EXPECT_EQ(fieldsOf(byScans), fieldsOf(inTwoSteps)) << text;
        }
    }
}

}  // namespace
