// Whole runs of the extended language (-x) in memory, looked at through
// the diagnostics as values: the file and line each names, the columns of
// the field, and what the passes settle.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/extended_passes.h"
#include "driver/extended_sources.h"
#include "output_agreement.h"
#include "run_in_memory.h"

using pellux::CollectedDiagnostic;
using pellux::ColumnRange;
using pellux::Severity;
using pellux::WarningCause;
using pellux::testing::MemoryRun;

namespace {

// Assembles in-memory files with the extended language on. The source must be under prog.asm,
// since the run is asked for prog. Tests that need an observer or another kind of output set up
// their own MemoryRun, because this helper has already done the run when it returns.
MemoryRun assemble(const std::map<std::string, std::string>& files, std::vector<std::string> includeFolders = {},
                   bool warnings = false) {
    MemoryRun run;
    run.options.extended = true;
    run.options.warnings = warnings;
    run.options.includeFolders = std::move(includeFolders);
    for (const auto& [name, text] : files) run.files.files[name] = text;
    run.run({"prog"});
    return run;
}

struct Expected {
    std::string file;
    std::uint64_t physicalLine;
    std::int64_t listingLine;
    std::string message;
    // Half open and counted from 0, a tab being one column: in the first case ZAP fills columns 7
    // to 9, hence {7, 10}. Here nullopt demands that the error name no field at all.
    std::optional<ColumnRange> columns;
};

struct ErrorCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> includeFolders;
    std::vector<Expected> errors;
};

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

const ErrorCase kErrorCases[] = {
    {"undefined name after tabs",
     {{"prog.asm", "\tMVI\tA,ZAP\n\tEND\n"}},
     {},
     {{"prog.asm", 1, 1, "Undefined symbol", ColumnRange{7, 10}}}},
    {"layout name defined below",
     {{"prog.asm", " ORG LATER\nLATER: NOP\n END\n"}},
     {},
     {{"prog.asm", 1, 1, "Symbol must be defined before use", ColumnRange{5, 10}}}},
    {"layout name valued from below",
     {{"prog.asm", "SIZE EQU LATER\n DS SIZE\nLATER: NOP\n END\n"}},
     {},
     {{"prog.asm", 2, 2, "Symbol must be defined before use", ColumnRange{4, 8}}}},
    {"register value no register has",
     {{"prog.asm", " MOV A,8\n POP 1\n END\n"}},
     {},
     {{"prog.asm", 1, 1, "Incorrect register definition in operand", ColumnRange{7, 8}},
      {"prog.asm", 2, 2, "Invalid register pair specified", ColumnRange{5, 6}}}},
    {"EQU twice, SET again",
     {{"prog.asm", "X EQU 1\nX EQU 2\nY SET 1\nY SET 2\n END\n"}},
     {},
     {{"prog.asm", 2, 2, "Duplicate definition of X", ColumnRange{0, 1}}}},
    {"a line of an included file",
     {{"prog.asm", " NOP\n INCLUDE a.inc\n END\n"}, {"a.inc", " NOP\n JMP ZAP\n"}},
     {},
     {{"a.inc", 2, 4, "Undefined symbol", ColumnRange{5, 8}}}},
    {"a missing include names the including line",
     {{"prog.asm", " NOP\n INCLUDE none.inc\n END\n"}},
     {},
     {{"prog.asm", 2, 2, "Include file not found: none.inc", std::nullopt}}},
    {"an IF left open in an included file",
     {{"prog.asm", " INCLUDE a.inc\n ENDIF\n END\n"}, {"a.inc", " IF 1\n NOP\n"}},
     {},
     {{"a.inc", 2, 3, "IF without ENDIF at the end of a.inc", std::nullopt},
      {"prog.asm", 2, 4, "ENDIF without IF", ColumnRange{1, 6}}}},
    {"a cycle through two files",
     {{"prog.asm", " INCLUDE a.inc\n END\n"}, {"a.inc", " INCLUDE b.inc\n"}, {"b.inc", " INCLUDE a.inc\n"}},
     {},
     {{"b.inc", 1, 3, "INCLUDE cycle: a.inc -> b.inc -> a.inc", std::nullopt}}},
    {"a file that includes itself",
     {{"prog.asm", " INCLUDE prog.asm\n END\n"}},
     {},
     {{"prog.asm", 1, 1, "INCLUDE cycle: prog.asm -> prog.asm", std::nullopt}}},
    {"partners of IF and ELSE",
     {{"prog.asm", " ELSE\n IF 1\n ELSE\n ELSE\n ENDIF\n IF 1\n END\n"}},
     {},
     {{"prog.asm", 1, 1, "ELSE without IF", ColumnRange{1, 5}},
      {"prog.asm", 4, 4, "ELSE after ELSE for one IF", ColumnRange{1, 5}},
      {"prog.asm", 7, 7, "IF without ENDIF before END", std::nullopt}}},
    {"IFs nested one deeper than allowed; the ELSE of that one is assembled",
     {{"prog.asm", repeated(" IF 1\n", 1025) + " ELSE\n MVI A,ZAP\n" + repeated(" ENDIF\n", 1025) + " END\n"}},
     {},
     {{"prog.asm", 1025, 1025, "IF nested more than 1024 deep", ColumnRange{1, 3}},
      {"prog.asm", 1027, 1027, "Undefined symbol", ColumnRange{7, 10}}}},
    {"code past 0FFFFH",
     {{"prog.asm", " ORG 0FFFFH\n NOP\n NOP\n END\n"}},
     {},
     {{"prog.asm", 3, 3, "Code past 0FFFFH", ColumnRange{1, 4}}}},
    {"values that never settle",
     {{"prog.asm", "P EQU Q+1\nQ EQU P+1\n END\n"}},
     {},
     {{"prog.asm", 1, 1, "Values still change after 10 passes: P still moves", ColumnRange{0, 1}}}},
    {"values that never settle, in an included file",
     {{"prog.asm", " NOP\n INCLUDE a.inc\n END\n"},
      {"a.inc", "SET$TLED EQU 5\n\tDW LAST\n  MOVING EQU LAST+1\nLAST EQU MOVING\n"}},
     {},
     {{"a.inc", 3, 5, "Values still change after 10 passes: MOVING still moves", ColumnRange{2, 8}}}},
    {"no END",
     {{"prog.asm", " NOP\n"}},
     {},
     {{"prog.asm", 1, 1, "END statement not found at end of source file", std::nullopt}}},
};

class ExtendedErrors : public ::testing::TestWithParam<ErrorCase> {};

// Diagnostics of other severities are passed over; the errors must agree in number, order and
// content.
TEST_P(ExtendedErrors, EachNamesItsFileLineAndField) {
    const ErrorCase& c = GetParam();
    MemoryRun run = assemble(c.files, c.includeFolders);
    std::vector<Expected> errors;
    for (const CollectedDiagnostic& d : run.diagnostics.all)
        if (d.severity == Severity::Error)
            errors.push_back({d.file, d.physicalLine, d.listingLine, d.message, d.columns});
    // Asserted rather than expected, since the loop below indexes both lists with the same i.
    ASSERT_EQ(errors.size(), c.errors.size()) << c.name;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].file, c.errors[i].file) << c.name << " #" << i;
        EXPECT_EQ(errors[i].physicalLine, c.errors[i].physicalLine) << c.name << " #" << i;
        EXPECT_EQ(errors[i].listingLine, c.errors[i].listingLine) << c.name << " #" << i;
        EXPECT_EQ(errors[i].message, c.errors[i].message) << c.name << " #" << i;
        EXPECT_EQ(errors[i].columns, c.errors[i].columns) << c.name << " #" << i;
    }
    EXPECT_EQ(run.outcome.exitStatus, 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedErrors, ::testing::ValuesIn(kErrorCases));

struct WarningCase {
    const char* name;
    std::string source;
    WarningCause cause;
    std::uint64_t line;
    // Unlike in Expected, nullopt here leaves the columns unchecked.
    std::optional<ColumnRange> columns;
};

const WarningCase kWarningCases[] = {
    {"register as a number", " NOP\n MVI A,B+1\n END\n", WarningCause::RegisterAsNumber, 2, ColumnRange{7, 8}},
    {"IF bit and value disagree", " IF 2\n ENDIF\n END\n", WarningCause::IfBitDisagrees, 1, ColumnRange{4, 5}},
    {"ignored control", "$MOD85\n END\n", WarningCause::IgnoredControl, 1, ColumnRange{1, 6}},
    {"bytes over bytes", " DB 1\n ORG 0\n DB 2\n END\n", WarningCause::OverwrittenBytes, 3, std::nullopt},
    {"label on ORG", "HERE: ORG 5\n END\n", WarningCause::LabelBeforeOrigin, 1, ColumnRange{0, 4}},
    {"statement after END", " END\n NOP\n", WarningCause::AfterEnd, 1, std::nullopt},
};

class ExtendedWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(ExtendedWarnings, AreGivenWithTheirField) {
    const WarningCase& c = GetParam();
    MemoryRun run = assemble({{"prog.asm", c.source}}, {}, true);
    std::vector<CollectedDiagnostic> warnings;
    for (const CollectedDiagnostic& d : run.diagnostics.all)
        if (d.severity == Severity::Warning) warnings.push_back(d);
    // The checks below read the first element, so the test must stop here if there is none.
    ASSERT_EQ(warnings.size(), 1u) << c.name;
    EXPECT_EQ(warnings[0].cause, c.cause) << c.name;
    EXPECT_EQ(warnings[0].physicalLine, c.line) << c.name;
    if (c.columns) {
        EXPECT_EQ(warnings[0].columns, c.columns) << c.name;
    }
    // A warning leaves the run a success, where a single error makes the status 1.
    EXPECT_EQ(run.outcome.exitStatus, 0) << c.name;
    // Without -W nothing is said, and the outputs are the same.
    MemoryRun quiet = assemble({{"prog.asm", c.source}});
    EXPECT_TRUE(quiet.diagnostics.all.empty()) << c.name;
    EXPECT_EQ(quiet.listing(), run.listing()) << c.name;
    EXPECT_EQ(quiet.hex(), run.hex()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedWarnings, ::testing::ValuesIn(kWarningCases));

// Every NOP takes one byte, so LABEL399 is at 399, or 018FH, and its jump reads C3 8F 01. The
// first jump to NOWHERE still takes its three bytes, with address 0, so code after an error keeps
// its place. All 15 errors must be both reported and counted in the listing, and the 400 labels
// must all fit.
TEST(ExtendedRun, ReportsEveryErrorAndHasNoTableLimit) {
    std::string source;
    for (int i = 0; i < 400; ++i) source += "LABEL" + std::to_string(i) + ": NOP\n";
    source += " JMP LABEL399\n";
    for (int i = 0; i < 15; ++i) source += " JMP NOWHERE\n";
    source += " END\n";
    MemoryRun run = assemble({{"prog.asm", source}});
    EXPECT_EQ(run.diagnostics.all.size(), 15u);
    EXPECT_NE(run.listing().find(" 15 Error(s) detected."), std::string::npos);
    EXPECT_NE(run.hex().find("00C38F01C30000"), std::string::npos) << run.hex();
}

TEST(ExtendedRun, SettlesAChainOfNamesOverAsManyPassesAsItTakes) {
    // Each EQU takes the one below it, so each pass settles one more.
    MemoryRun run;
    run.options.extended = true;
    // DW P takes two bytes, so LAST is 2; S is then 2, R 3, Q 4 and P 5, and the record holds 05
    // 00.
    run.files.files["prog.asm"] = "P EQU Q+1\nQ EQU R+1\nR EQU S+1\nS EQU LAST\n DW P\nLAST: END\n";
    int lastPass = 0;
    // The observer stores the pass number at every call, so what is left after the run is the
    // number of the writing pass.
    run.observer = [&](const pellux::AssemblyState& state) { lastPass = state.run.pass; };
    run.run({"prog"});
    EXPECT_TRUE(run.diagnostics.all.empty());
    EXPECT_NE(run.hex().find(":020000000500F9"), std::string::npos) << run.hex();
    // Pass 2 settles S, 3 R, 4 Q, 5 P; 6 sees nothing move; 7 writes.
    EXPECT_EQ(lastPass, 7);
}

// The passes a source takes, the writing one last: values that settle in
// the first pass need no second one before the writing pass.
struct PassCountCase {
    const char* name;
    const char* source;
    int lastPass;
    // The record shows that the values are right as well as the count. In the row of texts, 'AB'+1
    // gives 41 43, high byte first, while DW 1 gives 01 00; the sizes 3+2+1+1+3+4 put AFTER at 14,
    // hence C3 0E 00.
    const char* hexData;  // the first data record
};

// A jump or a DW to a label below needs no extra pass, since its size is known without the value.
// An EQU of a label below does: if HERE is at 0, pass 2 sees nothing move and pass 3 writes; with
// a NOP above, HERE is 1, so pass 2 moves X, pass 3 sees it hold and pass 4 writes. The same shape
// with SET is done in 3.
const PassCountCase kPassCountCases[] = {
    {"jumps above and below, names above", " JMP LATER\nLATER: CALL LATER\nX EQU 5\n DW X\n END\n", 2,
     ":08000000C30300CD030005005D"},
    {"layout names defined above", "N EQU 2\n DS N\n IF N\n ENDIF\n IF N-1\n NOP\n ENDIF\n END\n", 2, ":0100020000FD"},
    {"an EQU of a label below that stays where it was", "X EQU HERE\nHERE: DW X\n END\n", 3, ":020000000000FE"},
    {"an EQU of a label below that moves", "X EQU HERE\n NOP\nHERE: DW X\n END\n", 4, ":03000000000100FC"},
    {"a SET of a label below", "S SET HERE\n NOP\nHERE: DW S\n END\n", 3, ":03000000000100FC"},
    {"texts, numbers and words counted in the first pass",
     " JMP AFTER\n DB 'AB'+1,'Q',3,'XYZ'\n DW 1,AFTER\nAFTER: NOP\n END\n", 2,
     ":0F000000C30E004143510358595A01000E00002E"},
    {"plain instructions counted in the first pass",
     " JMP AFTER\n; a note\n\n \t\n\tm$ov a,b ; c\n ORA\tA\n IF 0\n NOP\n ENDIF\n LXI H,'A'\n XRA A ! INR A\nAFTER: "
     "NOP\n END\n",
     2, ":0B000000C30A0078B7214100AF3C00AC"},
    {"an EQU of an EQU above that took a label below", "X EQU HERE\nY EQU X\n NOP\nHERE: DW Y\n END\n", 4,
     ":03000000000100FC"},
    {"a body's lines counted only as expanded",
     "M MACRO\n MOV A,B\n DB 1,2\n ENDM\n JMP AFTER\n M\n M\nAFTER: NOP\n END\n", 2, ":0A000000C309007801027801020034"},
    {"a body expanded nowhere takes no room", "M MACRO\n NOP\n NOP\n ENDM\n JMP AFTER\nAFTER: NOP\n END\n", 2,
     ":04000000C303000036"},
    {"a %argument of a name below sizes a DS",
     "M MACRO N\n DS N\n ENDM\n JMP AFTER\n M %LEN\nAFTER: DW AFTER\nLEN EQU 2\n END\n", 4, ":03000000C3050035"},
    {"a %item of a name below sizes a DS",
     " JMP AFTER\n IRP X,<%LEN,1>\n DS X\n ENDM\nAFTER: DW AFTER\nLEN EQU 2\n END\n", 4, ":03000000C3060034"},
    {"LOCAL names numbered alike in every pass", "M MACRO\n LOCAL L1\nL1: JMP L1\n ENDM\n M\n M\n DW ??0002\n END\n", 2,
     ":08000000C30000C3030003006C"},
    {"NUL of an argument in the first pass",
     "M MACRO P\n IF NUL P\n NOP\n ENDIF\n ENDM\n JMP AFTER\n M\n M 1\nAFTER: NOP\n END\n", 2, ":05000000C30400000034"},
};

class ExtendedPassCount : public ::testing::TestWithParam<PassCountCase> {};

// In the row with M %LEN the first pass cannot know LEN, which is defined below. Once DS takes its
// 2 bytes AFTER moves to 5, the third pass sees it hold and the fourth writes C3 05 00. The IRP
// row reserves 2 bytes and then 1, so there AFTER is 6. In the NUL row the call without an
// argument gives a NOP and M 1 gives none, so AFTER is 4.
TEST_P(ExtendedPassCount, TakesOnlyThePassesItsValuesNeed) {
    const PassCountCase& c = GetParam();
    MemoryRun run;
    run.options.extended = true;
    run.files.files["prog.asm"] = c.source;
    int lastPass = 0;
    run.observer = [&](const pellux::AssemblyState& state) { lastPass = state.run.pass; };
    run.run({"prog"});
    EXPECT_TRUE(run.diagnostics.all.empty()) << c.name;
    EXPECT_EQ(lastPass, c.lastPass) << c.name;
    // Just the first record is compared, up to its carriage return. A gap left by DS ends a
    // record, so in the rows where DS follows the jump the record holds the jump alone.
    EXPECT_EQ(run.hex().substr(0, run.hex().find('\r')), c.hexData) << c.name << "\n" << run.hex();
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedPassCount, ::testing::ValuesIn(kPassCountCases));

TEST(ExtendedRun, IncludeSearchTakesTheFolderThenEachIncludeFolderInOrder) {
    const std::map<std::string, std::string> files = {
        {"prog.asm", " INCLUDE x.inc\n INCLUDE sub/y.inc\n END\n"},
        {"lib1/X.INC", " DB 1\n INCLUDE z.inc\n"},  // the name upper-cased, in the first -I
        {"lib2/x.inc", " DB 2\n"},
        {"lib1/z.inc", " DB 3\n"},  // beside the file that includes it
        {"lib2/z.inc", " DB 4\n"},
        {"lib2/sub/Y.INC", " DB 5\n"},  // the last component upper-cased
    };
    // x.inc is not beside prog.asm, so lib1 is tried in both spellings before lib2 gets its turn
    // with the exact one: 01. The z.inc it includes is taken from lib1, the folder of the
    // including file: 03. For sub/y.inc the folder keeps its case and the last part alone is
    // upper-cased: 05. The slash after lib2 must make no difference.
    MemoryRun run = assemble(files, {"lib1", "lib2/"});
    EXPECT_TRUE(run.diagnostics.all.empty());
    EXPECT_NE(run.hex().find(":03000000010305F4"), std::string::npos) << run.hex();
    // The one beside the source wins over every -I.
    std::map<std::string, std::string> beside = files;
    // x.inc now gives 09 and includes nothing, so the 03 of z.inc is gone from the record while 05
    // still comes from lib2.
    beside["x.inc"] = " DB 9\n";
    MemoryRun first = assemble(beside, {"lib1", "lib2"});
    EXPECT_NE(first.hex().find(":020000000905F0"), std::string::npos) << first.hex();
}

TEST(ExtendedRun, EachLineNamesTheFileAndLineItComesFrom) {
    // Included files nested and one empty, an expansion inside an included file.
    MemoryRun run;
    run.options.extended = true;
    run.files.files = {{"prog.asm", "M MACRO\n NOP\n ENDM\n INCLUDE a.inc\n INCLUDE empty.inc\n NOP\n END\n"},
                       {"a.inc", " M\n INCLUDE b.inc\n NOP\n"},
                       {"b.inc", " DB 1\n"},
                       {"empty.inc", ""}};
    // Each entry pairs a pass with file:line, in the order the lines were worked through.
    std::vector<std::pair<int, std::string>> seen;
    run.observer = [&](const pellux::AssemblyState& state) {
        seen.emplace_back(state.run.pass,
                          std::string(state.run.sourceFile) + ":" + std::to_string(state.run.sourceLine));
    };
    run.run({"prog"});
    EXPECT_TRUE(run.diagnostics.all.empty());
    const std::vector<std::string> expected = {"prog.asm:1", "prog.asm:2", "prog.asm:3", "prog.asm:4",
                                               "a.inc:1",    "prog.asm:2", "a.inc:2",    "b.inc:1",
                                               "a.inc:3",    "prog.asm:5", "prog.asm:6", "prog.asm:7"};
    // The loop below takes the number of passes from the last entry, so there must be one.
    ASSERT_FALSE(seen.empty());
    // Every pass alike, the writing one too.
    for (int pass = 1; pass <= seen.back().first; ++pass) {
        std::vector<std::string> lines;
        for (const auto& [number, line] : seen)
            if (number == pass) lines.push_back(line);
        EXPECT_EQ(lines, expected) << "pass " << pass;
    }
}

TEST(ExtendedRun, IncludesNestDeeplyAndStopAtTheLimit) {
    // Builds prog.asm and a chain from f1.inc down to the given depth, each file including the
    // next. The last one holds DB 7, so that byte in the hex proves that the end of the chain was
    // reached.
    const auto chain = [](std::size_t depth) {
        std::map<std::string, std::string> files = {{"prog.asm", " INCLUDE f1.inc\n END\n"}};
        for (std::size_t i = 1; i <= depth; ++i)
            files["f" + std::to_string(i) + ".inc"] =
                i < depth ? " INCLUDE f" + std::to_string(i + 1) + ".inc\n" : " DB 7\n";
        return files;
    };
    MemoryRun sixteen = assemble(chain(16));
    EXPECT_TRUE(sixteen.diagnostics.all.empty());
    EXPECT_NE(sixteen.hex().find(":0100000007F8"), std::string::npos);
    // The source itself is not counted as a level: f64.inc, 64 deep, is still read, and its
    // INCLUDE of f65.inc is the one refused. Nothing below it is opened, so the files past the
    // limit give one error, not five.
    MemoryRun tooDeep = assemble(chain(pellux::kMaxIncludeDepth + 5));
    ASSERT_EQ(tooDeep.diagnostics.all.size(), 1u);
    EXPECT_EQ(tooDeep.diagnostics.all[0].message, "INCLUDE nested more than 64 deep");
    EXPECT_EQ(tooDeep.diagnostics.all[0].file, "f64.inc");
}

// (2+3)*4 is 20, so the extended run gives 3E 14. The same text must fail without the option,
// which keeps the two languages apart.
TEST(ExtendedRun, ClassicRunsDoNotTakeTheExtendedLanguage) {
    MemoryRun classic = MemoryRun::assemble(" MVI A,(2+3)*4\n END\n");
    EXPECT_EQ(classic.outcome.exitStatus, 1);
    MemoryRun extended = assemble({{"prog.asm", " MVI A,(2+3)*4\n END\n"}});
    EXPECT_EQ(extended.outcome.exitStatus, 0);
    EXPECT_NE(extended.hex().find(":020000003E14AC"), std::string::npos) << extended.hex();
}

}  // namespace

namespace {

// Binary mode keeps the line ends as they are stored, since the hex files are compared byte for
// byte. A file that cannot be opened gives an empty text here, not an error.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The CP/M-style programs that tests/ecosystem runs on a simulated 8080:
// their bytes, checked by hand against the listing, in NAME.hex. The files
// they include come through -I.
TEST(ExtendedRun, TheCpmStyleProgramsGiveTheirCheckedBytes) {
    const std::string dir = std::string(PELLUX_TEST_DIR) + "/ecosystem/extended/";
    struct Program {
        const char* name;
        std::vector<const char*> included;
    };
    for (const Program& program :
         {Program{"cpm_style", {"CPMDEFS.LIB"}}, Program{"checks", {"CPMDEFS.LIB", "CONIO.INC", "FORWARD.INC"}}}) {
        // Whatever the program is called on disk it is stored as prog.asm, the name that assemble
        // runs.
        std::map<std::string, std::string> files = {{"prog.asm", fileText(dir + program.name + ".asm")}};
        for (const char* name : program.included) files["lib/" + std::string(name)] = fileText(dir + name);
        MemoryRun run = assemble(files, {"lib"});
        EXPECT_TRUE(run.diagnostics.all.empty()) << program.name;
        EXPECT_EQ(run.outcome.exitStatus, 0) << program.name;
        EXPECT_EQ(run.hex(), fileText(dir + program.name + ".hex")) << program.name;
    }
}

}  // namespace

namespace {

// The page, the images and the symbol file take the run as they take a
// classic one (the page once took the label records by classic rows).
TEST(ExtendedRun, EveryOutputTakesTheRun) {
    MemoryRun run;
    run.options.extended = true;
    run.options.htmlListing = true;
    run.options.binImage = true;
    run.options.symbolFile = pellux::SymbolFileForm{};
    run.files.files["prog.asm"] =
        "$CREF\nLONG$NAME$OF$A$LABEL: JMP LATER\nVALUE EQU LATER+1\n"
        " INCLUDE part.inc\nLATER: DW VALUE\n END LONG$NAME$OF$A$LABEL\n";
    run.files.files["part.inc"] = "INSIDE: DB 1\n";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    EXPECT_NE(run.page().find("LATER"), std::string::npos);
    // Indexing the map makes an empty entry if the file was not written, so a missing output shows
    // as a failed expectation and the later checks still run.
    EXPECT_NE(run.files.files["prog.sym"].find("LONG$NAME$OF$A$LABEL EQU 0000H"), std::string::npos)
        << run.files.files["prog.sym"];
    // The jump fills 0 to 2, INSIDE is at 3 and LATER at 4, so the image is C3 04 00, then 01,
    // then VALUE, which is 5, as 05 00. The length 6 has to be given, or the zero byte at index 2
    // would end the string.
    EXPECT_EQ(run.files.files["prog.bin"], std::string("\xC3\x04\x00\x01\x05\x00", 6));
    // One letter, the 20 characters of the name uncut, a comma and two spaces make up the 24.
    EXPECT_EQ(run.files.files["prog.crf"].substr(0, 24), "LLONG$NAME$OF$A$LABEL,  ");
}

}  // namespace

namespace {

// The page links labels as a classic run's does: each use to the line that
// defines it (above or below, in the source or an included file), each
// definition to its row, each row to its uses; the lines keep the
// listing's marks of included and not assembled.
TEST(ExtendedRun, ThePageLinksLabelsAndMarksLinesAsTheListingDoes) {
    MemoryRun run;
    run.options.extended = true;
    run.options.htmlListing = true;
    run.files.files["prog.asm"] =
        " JMP LATER\nVALUE EQU LATER+1\n INCLUDE part.inc\nLATER: DW VALUE,INSIDE\n IF 0\n DB 1\n ENDIF\n"
        "W1 EQU 1 ! W2 EQU W1+1\n END\n";
    run.files.files["part.inc"] = "INSIDE: DB 1\n";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    EXPECT_EQ(pellux::agreement::checkHtmlPage(run.page()), "");
    for (const char* fragment : {
             "<span id=\"L1\">0000 C3 04 00    1   JMP <a href=\"#L5\">LATER</a></span>",
             "<span id=\"L2\">0005 =           2  <a class=\"d\" href=\"#S3\">VALUE</a> EQU <a "
             "href=\"#L5\">LATER</a>+1</span>",
             "<span id=\"L4\">0003 01          4+ <a class=\"d\" href=\"#S1\">INSIDE</a>: DB 1</span>",
             "<span id=\"L5\">0004 05 00 03    5  <a class=\"d\" href=\"#S2\">LATER</a>: DW <a "
             "href=\"#L2\">VALUE</a>,<a href=\"#L4\">INSIDE</a></span>",
             "<span id=\"L7\">     -           7   DB 1</span>",
             // Two names defined on one line.
             "<span id=\"L9\">0002 =           9  <a class=\"d\" href=\"#S4\">W1</a> EQU 1 ! <a class=\"d\" "
             "href=\"#S5\">W2</a> EQU <a href=\"#L9\">W1</a>+1</span>",
             "<tr id=\"S5\"><td><a href=\"#L9\">W2</a></td><td>0002</td><td>9</td><td></td></tr>",
             "<tr id=\"S1\"><td><a href=\"#L4\">INSIDE</a></td><td>0003</td><td>4</td><td><a "
             "href=\"#L5\">5</a></td></tr>",
             "<tr id=\"S2\"><td><a href=\"#L5\">LATER</a></td><td>0004</td><td>5</td><td><a href=\"#L1\">1</a> <a "
             "href=\"#L2\">2</a></td></tr>",
         })
        EXPECT_NE(run.page().find(fragment), std::string::npos) << fragment << "\n" << run.page();
}

// Values that never settle may be defined elsewhere in the writing pass
// than in the pass before: its page links no label, and stays whole.
TEST(ExtendedRun, ThePageOfValuesThatNeverSettleLinksNoLabel) {
    MemoryRun run;
    run.options.extended = true;
    run.options.htmlListing = true;
    // P is defined above the jump and Q is used above its definition, so a settled run would have
    // had uses to link in both directions.
    run.files.files["prog.asm"] = "P EQU Q+1\nQ EQU P+1\n JMP P\n END\n";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_EQ(pellux::agreement::checkHtmlPage(run.page()), "");
    // Both kinds of link must be absent: from a use to the defining line, and from a definition to
    // its row.
    EXPECT_EQ(run.page().find("<a href=\"#L"), std::string::npos) << run.page();
    EXPECT_EQ(run.page().find("<a class=\"d\""), std::string::npos) << run.page();
}

// An included file written to while a pass reads it stops the run, as the
// source itself does: the passes must read the same text.
TEST(ExtendedRun, AnIncludedFileThatChangesStopsTheRun) {
    MemoryRun run;
    run.options.extended = true;
    run.files.files["prog.asm"] = " INCLUDE a.inc\n END\n";
    run.files.files["a.inc"] = " NOP\n NOP\n";
    run.observer = [&](const pellux::AssemblyState& state) {
        if (state.run.pass == 1 && state.run.lineNumber == 2) run.files.files["a.inc"] = " HLT\n HLT\n";
    };
    run.run({"prog"});
    // Status 2 sets a run that was stopped apart from one that went through and found errors,
    // which gives 1.
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.standardError, "pellux: a.inc: cannot assemble: it changed during the assembly\n");
    // No hex may be left behind by a stopped run. count is used because indexing would itself
    // create the entry.
    EXPECT_EQ(run.files.files.count("prog.hex"), 0u);
}

}  // namespace
