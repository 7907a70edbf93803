// Statement fields: the comment cut at the first semicolon, the 80-column
// limit, folding outside quotes and the four fields; the token scanner that
// DB and DW walk their lists with.
#include <gtest/gtest.h>

#include <random>

#include "engine_fixture.h"

using pellux::testing::Engine;
using pellux::testing::Messages;

namespace {

struct Split {
    int statementEnd;
    std::string label, mnemonic, operand1, operand2;
    std::string folded;  // the line after splitting; "=" for unchanged
};

struct Case {
    std::string line;
    Split expected;
};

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
        Engine engine;
        engine.state.run.pass = 2;
        auto& line = engine.state.line;
        line.sourceLine = c.line;
        pellux::splitStatement(engine.state);
        const Split& e = c.expected;
        EXPECT_EQ(line.statementEnd, e.statementEnd) << c.line;
        EXPECT_EQ(line.labelField, e.label) << c.line;
        EXPECT_EQ(line.mnemonicField, e.mnemonic) << c.line;
        EXPECT_EQ(line.operand1Field, e.operand1) << c.line;
        EXPECT_EQ(line.operand2Field, e.operand2) << c.line;
        EXPECT_EQ(line.sourceLine, e.folded == "=" ? c.line : e.folded) << c.line;
        EXPECT_EQ(engine.messages(), Messages{}) << c.line;
    }
}

struct Limit {
    std::string line;
    int statementEnd;
    bool truncated;
};

TEST(StatementFields, TheStatementPartIsCutAtEightyColumnsAndReportedInPass2) {
    const std::string fill(100, 'x');
    const Limit cases[] = {
        {" DB " + fill.substr(0, 76), 80, false},
        {" DB " + fill.substr(0, 77), 80, true},
        {" DB " + fill.substr(0, 45) + ";" + fill.substr(0, 70), 49, false},  // a long comment is no fault
    };
    for (const Limit& c : cases) {
        for (int pass : {1, 2}) {
            Engine engine;
            engine.state.run.pass = pass;
            engine.state.line.sourceLine = c.line;
            pellux::splitStatement(engine.state);
            EXPECT_EQ(engine.state.line.statementEnd, c.statementEnd) << c.line.size();
            EXPECT_EQ(engine.state.line.operand1Field.size(), static_cast<std::size_t>(c.statementEnd - 4));
            const Messages expected = c.truncated && pass == 2 ? Messages{"Source line truncated"} : Messages{};
            EXPECT_EQ(engine.messages(), expected) << c.line.size() << " in pass " << pass;
        }
    }
}

TEST(StatementFields, FoldingStopsAtColumnEightyAndAQuoteMayCloseBeyondIt) {
    Engine engine;
    engine.state.run.pass = 2;
    auto& line = engine.state.line;
    line.sourceLine = " db " + std::string(80, 'a');
    pellux::splitStatement(engine.state);
    EXPECT_EQ(line.sourceLine, " DB " + std::string(76, 'A') + "aaaa");

    line.sourceLine = " db '" + std::string(90, 'q') + "' ,1";
    pellux::splitStatement(engine.state);
    EXPECT_EQ(line.operand1Field, "'" + std::string(90, 'q') + "'");
    EXPECT_EQ(line.operand2Field, "");  // nothing is scanned behind that quote
}

TEST(StatementFields, TheScannerWalksTheListFromBehindTheMnemonic) {
    Engine engine;
    auto& line = engine.state.line;
    line.sourceLine = " db 1 2,,3 'x, y' 'a;b' ; tail";
    pellux::splitStatement(engine.state);
    EXPECT_EQ(line.operandListStart, 4);
    line.scanStart = line.scanEnd = line.operandListStart;
    std::vector<std::string> tokens;
    while (line.scanStart < line.statementEnd) {
        pellux::scanToken(engine.state);
        if (!line.found) break;
        tokens.emplace_back(line.token);
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"1", "2", "3", "'x, y'", "'a;b'"}));
    // A scan that finds nothing keeps the last token.
    line.scanStart = line.statementEnd + 1;
    pellux::scanToken(engine.state);
    EXPECT_FALSE(line.found);
    EXPECT_EQ(line.token, "'a;b'");
}

// The fields as four scans of scanToken cut them, one after the other.
void splitByScans(pellux::AssemblyState& state) {
    auto& line = state.line;
    line.scanStart = line.scanEnd = 1;
    line.labelField = line.mnemonicField = line.operand1Field = line.operand2Field = {};
    std::size_t length = std::min<std::size_t>(line.sourceLine.find(';'), line.sourceLine.size());
    line.statementEnd = static_cast<int>(std::min<std::size_t>(length, 80));
    if (line.statementEnd == 0) return;
    pellux::foldToUpperCase(state);
    if (line.sourceLine[0] != ' ') {
        pellux::scanToken(state);
        if (line.found) {
            line.labelField = line.token;
            if (line.labelField.back() == ':') line.labelField.remove_suffix(1);
        }
    }
    pellux::scanToken(state);
    if (!line.found) return;
    line.mnemonicField = line.token;
    line.operandListStart = line.scanStart;
    pellux::scanToken(state);
    if (!line.found) return;
    line.operand1Field = line.token;
    pellux::scanToken(state);
    if (line.found) line.operand2Field = line.token;
}

struct Fields {
    std::string sourceLine, label, mnemonic, operand1, operand2, token;
    int statementEnd, operandListStart, scanStart, scanEnd;
    bool found;
    bool operator==(const Fields&) const = default;
};

void PrintTo(const Fields& f, std::ostream* out) {
    *out << "[" << f.sourceLine << "] " << f.label << "|" << f.mnemonic << "|" << f.operand1 << "|" << f.operand2
         << " token " << f.token << " end " << f.statementEnd << " list " << f.operandListStart << " scan "
         << f.scanStart << "-" << f.scanEnd << (f.found ? " found" : "");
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
            line.scanEnd,
            line.found};
}

TEST(StatementFields, OnePassCutsWhatTheScansCut) {
    std::mt19937 random(1);
    const std::string pieces[] = {" ", " ", "  ", "        ", ",", ",", "'", "'", ";", ":", "a", "b", "Z", "9",
                                  "mov", "DB", "x'y", "\xe9", "lab:", std::string(40, ' '), std::string(30, 'q')};
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        Engine byScans, inOnePass, inTwoSteps;
        for (Engine* engine : {&byScans, &inOnePass, &inTwoSteps}) {
            engine->state.run.pass = 1;
            engine->state.line.sourceLine = text;
            // What the line before left behind stays where no scan finds a token.
            engine->state.line.token = "before";
            engine->state.line.found = true;
            engine->state.line.operandListStart = 99;
        }
        splitByScans(byScans.state);
        pellux::splitStatement(inOnePass.state);
        EXPECT_EQ(fieldsOf(byScans.state.line), fieldsOf(inOnePass.state.line)) << text;
        // Pass 1: the mnemonic first, the operands when a directive wants them.
        pellux::splitLabelAndMnemonic(inTwoSteps.state);
        Fields firstStep = fieldsOf(inTwoSteps.state.line);
        EXPECT_EQ(firstStep.operand1, "") << text;
        EXPECT_EQ(firstStep.mnemonic, fieldsOf(byScans.state.line).mnemonic) << text;
        EXPECT_EQ(firstStep.label, fieldsOf(byScans.state.line).label) << text;
        if (!firstStep.mnemonic.empty()) {
            inTwoSteps.state.line.found = false;  // a lookup in between
            pellux::cutOperandFields(inTwoSteps.state);
            EXPECT_EQ(fieldsOf(byScans.state.line), fieldsOf(inTwoSteps.state.line)) << text;
        }
    }
}

}  // namespace
