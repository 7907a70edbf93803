// The warnings: each trap with the warning it gives (and nothing else),
// the dialect's idioms with none, and the outputs of every run the same with
// the warnings on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "lines_to.h"
#include "driver/assembly_state.h"
#include "driver/startup.h"
#include "encoding/value_warnings.h"
#include "run_in_memory.h"

using pellux::testing::MemoryRun;

namespace {

using Warnings = std::vector<std::string>;

// The warnings of a run as "LINE: MESSAGE" (LINE the line of the file),
// in the order given.
Warnings warningsOf(const MemoryRun& run) {
    Warnings warnings;
    for (const pellux::CollectedDiagnostic& given : run.diagnostics.all) {
        if (given.severity != pellux::Severity::Warning) continue;
        // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions return without a
        // value and so cannot stand in a function that returns one.
        EXPECT_EQ(given.file, "prog.asm") << given.message;
        warnings.push_back(std::to_string(given.physicalLine) + ": " + given.message);
    }
    return warnings;
}

// With the warnings on, nothing but standard error differs from a run
// without them.
void expectSameOutputs(MemoryRun& with, MemoryRun& without, const std::string& name) {
    // The whole set of files is compared, names and contents, so a listing or HEX file that is
    // changed, added or lacking because of the warnings fails here.
    EXPECT_EQ(with.files.files, without.files.files) << name;
    EXPECT_EQ(with.consoleText.text, without.consoleText.text) << name;
    EXPECT_EQ(with.outcome.exitStatus, without.outcome.exitStatus) << name;
    // The run without warnings must leave standard error empty even where an operand of the source
    // fails, as with " ORG UNDEF": in these runs standard error carries the warnings and nothing
    // else.
    EXPECT_EQ(without.standardError, "") << name;
}

struct WarningCase {
    const char* name;
    std::string source;  // " END" follows unless the source has its own
    // The full list in the order given; an empty one says that the source must give no warning, as
    // for "forward by chance".
    Warnings warnings;
};

const WarningCase kCases[] = {
    {"forward EQU",
     "X EQU LATER\n NOP\nLATER: NOP\n",
     {"1: LATER names a label defined further down: in pass 1 it was unknown, so X holds 0000H, the value an earlier "
      "operand left, for the whole run (the listing shows 0001H)"}},
    {"forward ORG",
     " ORG 100H\n NOP\n ORG LATER\n NOP\nLATER: NOP\n",
     {"3: LATER names a label defined further down: in pass 1 it was unknown, so the location counter became 0100H "
      "there, not 0101H, and the labels behind this line move (the phase errors)"}},
    {"forward DS",
     " DS LATER+1\nLATER: NOP\n",
     {"1: LATER+1 names a label defined further down: in pass 1 it was unknown, so DS reserved nothing there, not 1 "
      "byte, and the labels behind this line move (the phase errors)"}},
    {"forward by chance", " ORG LATER\nLATER: NOP\n", {}},
    {"EQU of a label further up", "A1: NOP\nX EQU A1+1\n", {}},
    {"empty ORG",
     " ORG 100H\n NOP\n ORG\n",
     {"3: the operand is empty: the location counter becomes 0100H, the value an earlier operand left"}},
    {"empty ORG that pass 1 takes otherwise",
     " JMP 100H\n ORG\nL: NOP\n",
     {"2: the operand is empty: the location counter becomes 0100H, the value an earlier operand left; in pass 1 it "
      "became 0000H, and the labels behind this line move (the phase errors)"}},
    {"empty EQU",
     " ORG 100H\nX EQU\n",
     {"2: the operand is empty: X holds 0100H, the value an earlier operand left in pass 1"}},
    {"EQU of a text",
     " ORG 100H\nX EQU 'AB'\n",
     {"2: 'AB' is a text, not a number: X holds 0100H, the value an earlier operand left in pass 1"}},
    {"ORG of a text",
     " DS 3\n ORG 'AB'\n",
     {"2: 'AB' is a text, not a number: the location counter becomes 0003H, the value an earlier operand left"}},
    {"ORG that failed",
     " ORG 100H\n ORG UNDEF\n",
     {"2: the operand UNDEF failed: the location counter becomes 0100H, the value an earlier operand left"}},
    {"ORG whose right term failed",
     " ORG 100H+UNDEF\n",
     {"1: the operand 100H+UNDEF failed: the location counter becomes 0100H, the value of its left term"}},
    {"END of a text",
     " JMP 1234H\n END 'AB'\n",
     {"2: 'AB' is a text, not a number: the start address becomes 1234H, the value an earlier operand left"}},
    {"RST without operand",
     " MVI A,3\n RST\n",
     {"2: RST has no operand: it takes 3, the value an earlier operand left"}},
    {"second operator",
     " DB 1+2+3\n",
     {"1: only one operator counts: in 1+2+3 the right term 2+3 is read as 2, so the value is 3 and +3 is ignored"}},
    {"second operator after a label",
     "X EQU 10\n MVI A,X+5-3\n",
     {"2: only one operator counts: in X+5-3 the right term 5-3 is read as 5, so the value is 15 and -3 is ignored"}},
    {"two signs",
     " DB 0+--5\n",
     {"1: only one operator counts: in 0+--5 the right term --5 is read as 0, so the value is 0 and -5 is ignored"}},
    {"left register",
     " JMP A+1\n",
     {"1: A+1 is the register A: an operand whose first term is a register is that register, and +1 is ignored",
      "1: A is a register, not a number: the word becomes its code, 0007H"}},
    {"left register in MOV",
     " MOV A,B+1\n",
     {"1: B+1 is the register B: an operand whose first term is a register is that register, and +1 is ignored"}},
    {"right register",
     " ORG 1+A\n",
     {"1: 1+A is the register A: a register term makes the operand that register, and 1+ is ignored",
      "1: A is a register, not a number: the location counter becomes its code, 0007H"}},
    {"text term", " DB 1+'AB'\n", {"1: 1+'AB' is a text, not a sum: a text term makes the whole operand a text"}},
    {"text as word",
     " LXI H,1234H\n JMP 'AB'\n",
     {"2: 'AB' is a text, not a number: the word becomes 1234H, the value an earlier operand left"}},
    {"register as word", " LXI H,B\n", {"1: B is a register, not a number: the word becomes its code, 0000H"}},
    {"register as EQU", "X EQU A\n", {"1: A is a register, not a number: X holds its code, 7"}},
    {"register as END", " END A\n", {"1: A is a register, not a number: the start address becomes its code, 0007H"}},
    {"register as RST", " RST A\n", {"1: A is a register, not a number: the restart number becomes its code, 0007H"}},
    {"fraction byte",
     " MVI A,7/2\n",
     {"1: 7/2 is 3.5, not a whole number: the byte stored is 04H, its nearest integer"}},
    {"fraction DB",
     " DB 7/2,9/2\n",
     {"1: 7/2 is 3.5, not a whole number: the byte stored is 04H, its nearest integer"}},
    {"fraction 255.5",
     " DB 511/2\n",
     {"1: 511/2 is 255.5, not a whole number: its nearest integer 256 does not fit a byte, and 00H is stored"}},
    {"fraction DW", " DW 7/2\n", {"1: 7/2 is 3.5, not a whole number: the word is 0004H, its nearest integer"}},
    {"fraction RST", " RST 7/2\n", {"1: 7/2 is 3.5, not a whole number: the opcode is 0C7H + 8 x 3.5, 0E3H"}},
    {"fraction ORG",
     " ORG 1/2\n",
     {"1: 1/2 is 0.5, not a whole number: the location counter takes it, and the addresses from here on are rounded"}},
    {"fraction DS",
     " DS 3/2\n",
     {"1: 3/2 is 1.5, not a whole number: the location counter moves by it, and the addresses from here on are "
      "rounded"}},
    {"cut DW", " DW 300*300\n", {"1: 300*300 is 90000, which 16 bits do not hold: the word is cut to 5F90H"}},
    {"cut LXI", " LXI H,300*300\n", {"1: 300*300 is 90000, which 16 bits do not hold: the word is cut to 5F90H"}},
    {"cut negative", " DW 0-40000\n", {"1: 0-40000 is -40000, which 16 bits do not hold: the word is cut to 63C0H"}},
    {"cut END",
     " END 300*300\n",
     {"1: 300*300 is 90000, which 16 bits do not hold: the start address is cut to 5F90H"}},
    {"overwrite",
     " ORG 100H\n NOP\n LXI H,0\n ORG 101H\n DB 1,2\n",
     {"5: bytes at 0101H go over bytes that line 3 produced there: the HEX file holds records of both for the same "
      "addresses"}},
    {"past FFFF",
     " ORG 0FFFFH\n DB 1,2\n",
     {"2: code or data past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's bytes, from 0FFFFH, "
      "wrap around into 0000H and up"}},
    {"past FFFF decimal",
     " ORG 65535\n LXI H,0\n",
     {"2: code or data past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's bytes, from 0FFFFH, "
      "wrap around into 0000H and up"}},
    {"ORG past",
     " ORG 300*300\n NOP\n",
     {"1: the location counter becomes 90000, past 0FFFFH: addresses are taken modulo 10000H, as 5F90H",
      "2: code or data past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's bytes, from 90000, wrap "
      "around into 0000H and up"}},
    {"DS past",
     " ORG 0FFF0H\n DS 20H\n",
     {"2: storage past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's block, from 0FFF0H, wrap "
      "around into 0000H and up"}},
    {"signed hex quotient",
     " LXI H,8000H/2\n",
     {"1: 8000H reads as -32768 (8000H to 0FFFFH are negative numbers), so 8000H/2 is -16384, 0C000H as a word"}},
    {"signed hex product",
     " DW 2*0FFFFH\n",
     {"1: 0FFFFH reads as -1 (8000H to 0FFFFH are negative numbers), so 2*0FFFFH is -2, 0FFFEH as a word"}},
    {"mnemonic in column 1", "RET\n", {"1: RET in column 1 is a label, not a mnemonic: the line yields no code"}},
    {"instruction in column 1",
     "MOV A,B\n",
     {"1: MOV in column 1 is a label, not a mnemonic: the statement is read from A on"}},
    {"label on ORG",
     "START: ORG 100H\n",
     {"1: START takes the address 0000H from before the ORG, not the new origin 0100H (put the label on the next "
      "line)"}},
    {"SP as register",
     " MOV SP,A\n",
     {"1: SP is no 8-bit register: it carries the code 3 of E, so the instruction works on E"}},
    {"PSW as register",
     " INR PSW\n",
     {"1: PSW is no 8-bit register: it carries the code 3 of E, so the instruction works on E"}},
    {"SP in ADD",
     " ADD SP\n",
     {"1: SP is no 8-bit register: it carries the code 3 of E, so the instruction works on E"}},
    {"MOV M,M", " MOV M,M\n", {"1: MOV M,M is the opcode 76H, which is HLT"}},
    {"DS back", " ORG 100H\n DS 0-10\n", {"2: DS of a negative size moves the location counter back by 10 bytes"}},
    {"DS 8000H", " DS 8000H\n", {"1: 8000H reads as -32768, so DS moves the location counter back by 32768 bytes"}},
    {"TITLE T", " TITLE T\n", {"1: the subtitle starts where T first occurs on the line, so it reads TITLE T"}},
    {"TITLE alone", " TITLE\n", {"1: TITLE without text: the subtitle is the whole line"}},
    {"doubled apostrophe",
     " DB 'IT''S'\n",
     {"1: 'IT''S' stores two apostrophes for each '' inside it: a text has no escape for the apostrophe (write its "
      "code, 27H, as an operand of its own)"}},
    {"four apostrophes",
     " DB ''''\n",
     {"1: '''' stores two apostrophes for each '' inside it: a text has no escape for the apostrophe (write its code, "
      "27H, as an operand of its own)"}},
    {"CREF late",
     " NOP\n$CREF NOP\n",
     {"2: $CREF asks for the cross-reference file only as the label of line 1: here it is an ordinary label"}},
    {"third operand", " MOV A,B,C\n", {"1: MOV takes two operands: C is ignored"}},
    {"INR second", " INR A,B\n", {"1: INR takes one operand: B is ignored"}},
    {"DAD second", " DAD B,D\n", {"1: DAD takes one operand: D is ignored"}},
    {"LXI third", " LXI H,1,2\n", {"1: LXI takes two operands: 2 is ignored"}},
    {"MVI third behind blanks", " MVI A,1 , 2 ; c\n", {"1: MVI takes two operands: 2 is ignored"}},
    {"RET operand", " RET 5\n", {"1: RET takes no operand: 5 is ignored"}},
    {"ORG second", " ORG 100H,5\n", {"1: ORG takes one operand: 5 is ignored"}},
    {"EQU second", "X EQU 1,2\n", {"1: EQU takes one operand: 2 is ignored"}},
    {"EJECT operand", " EJECT 5\n", {"1: EJECT takes no operand: 5 is ignored"}},
    {"after END",
     " NOP\n END\n; notes\n\n NOP\n",
     {"2: the lines after END are not assembled, and 3 lines further down, one holds a statement"}},
    // LINE is the line in the file: TITLE and EJECT lines count
    {"lines of the file",
     " TITLE PROGRAM\n EJECT\n DB 7/2\n",
     {"3: 7/2 is 3.5, not a whole number: the byte stored is 04H, its nearest integer"}},
    // a cause found in pass 1 comes in source order with those of pass 2
    {"pass 1 and pass 2",
     " DB 1+2+3\nX EQU LATER\n DB 7/2\nLATER: NOP\n",
     {"1: only one operator counts: in 1+2+3 the right term 2+3 is read as 2, so the value is 3 and +3 is ignored",
      "2: LATER names a label defined further down: in pass 1 it was unknown, so X holds 0003H, the value an earlier "
      "operand left, for the whole run (the listing shows 0002H)",
      "3: 7/2 is 3.5, not a whole number: the byte stored is 04H, its nearest integer"}},
};

// Each source is assembled twice, with the warnings on and off. The first run must give exactly
// the listed messages in their order, one too many failing as one too few does; the second shows
// that they changed no output.
TEST(Warnings, EachTrapGivesItsWarning) {
    for (const WarningCase& c : kCases) {
        // The search takes " END" anywhere in the source, in a text or a comment too. A case that
        // holds it gets no END added and has to bring a real one, as "END of a text" does.
        const bool ownEnd = c.source.find(" END") != std::string::npos;
        const std::string source = ownEnd ? c.source : c.source + " END\n";
        MemoryRun with = MemoryRun::assemble(source, true);
        MemoryRun without = MemoryRun::assemble(source, false);
        EXPECT_EQ(warningsOf(with), c.warnings) << c.name;
        expectSameOutputs(with, without, c.name);
    }
}

// What the dialect means as written: no warning.
TEST(Warnings, IdiomsGiveNone) {
    // Many of these lines stand close to a trap. LXI SP,STACK names a label further down, but
    // moves no address. 0FFFFH+1 is -1 + 1, so 0, and fits a word. 300/2 and 10/2 are whole. 0+-5
    // has one sign where the trap 0+--5 has two. MVI D,2, ends in a comma with nothing behind it,
    // and only a comment follows END.
    const std::string source =
        "$CREF\n"
        "START:  LXI     SP,STACK\n"
        "LOOP    MVI     A,'A'+1\n"
        "        MVI     B,'a'\n"
        "        MVI     C,1   ; a comment behind blanks\n"
        "        MVI     D,2,\n"
        "        LXI     H,0-1\n"
        "        LXI     D,0+-5\n"
        "        DW      0-1,0FFFFH,8000H-1,0FFFFH+1\n"
        "        DB      'HELLO',0DH,0AH,'A',''',''\n"
        "        DB      $,$+1\n"
        "        DB      1 2 3\n"
        "        JMP     $\n"
        "        JMP     LOOP\n"
        "        PUSH    PSW\n"
        "        POP     PSW\n"
        "        DAD     SP\n"
        "        INX     SP\n"
        "        MOV     A,M\n"
        "        RST     7\n"
        "        CPI     10/2\n"
        "        MVI     A,300/2\n"
        "X       EQU     0FFFFH\n"
        "Y       EQU     START+3\n"
        "        TITLE   MONITOR\n"
        "        EJECT\n"
        "        ORG     8000H\n"
        "        DS      10\n"
        "STACK:  DS      20\n"
        "        END     START\n"
        "; notes after the end\n";
    MemoryRun with = MemoryRun::assemble(source, true);
    MemoryRun without = MemoryRun::assemble(source, false);
    EXPECT_EQ(warningsOf(with), Warnings{});
    // Status 0 shows that the source is accepted as a whole, so the empty list of warnings does
    // not come from lines that failed before they could give one.
    EXPECT_EQ(with.outcome.exitStatus, 0);
    expectSameOutputs(with, without, "idioms");
}

// --fatal-warnings gives the warnings and makes a run that gave one end
// with status 1, all files written; without a warning the status stays.
// A fraction is told by the value not being whole, asked without a call to
// nearbyint: the same answer on its edges (halves, the last fractions below
// 2^23, the first wholes above it, the infinities, NaN, -0) and on floats
// spread over all their bit patterns.
TEST(Warnings, AValueIsWholeAsNearbyintTellsIt) {
    // The reference answer. The infinities equal their own nearbyint, but NaN equals nothing,
    // itself included, so isfinite is asked as well: a value that is not finite counts as whole
    // and is never told as a fraction.
    const auto byNearbyint = [](float v) { return std::nearbyint(v) == v || !std::isfinite(v); };
    // 8388607.5 is 2^23 - 0.5, the largest float that has a fraction. From 8388608 on neighbours
    // are at least 1 apart, so each float there is whole. At the other end denorm_min is tiny but
    // not 0, and must be told as a fraction.
    const float edges[] = {0.0f,
                           -0.0f,
                           0.5f,
                           -0.5f,
                           1.0f,
                           -1.0f,
                           255.5f,
                           8388607.5f,
                           -8388607.5f,
                           8388608.0f,
                           -8388608.0f,
                           8388609.0f,
                           16777216.0f,
                           2147483648.0f,
                           -2147483648.0f,
                           1e30f,
                           -1e30f,
                           std::nextafter(1.0f, 0.0f),
                           std::nextafter(8388608.0f, 0.0f),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float v : edges) EXPECT_EQ(pellux::isWholeValue(v), byNearbyint(v)) << v;
    int differ = 0;
    // The counter has 64 bits because a 32-bit one could never pass 0FFFFFFFFH and the loop would
    // not end. The step is odd, so the low bits of the patterns vary too; a step of 4096 would
    // leave the lowest twelve at 0. It makes a little over a million patterns.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4093) {
        const auto word = static_cast<std::uint32_t>(bits);
        float v = 0.0f;
        // Copying the bytes gives the float that has this bit pattern; a cast would convert the
        // number instead.
        std::memcpy(&v, &word, sizeof v);
        // Differences are only counted, so that a wrong rule gives one failure with their number
        // and not one for each of up to a million patterns.
        if (pellux::isWholeValue(v) != byNearbyint(v)) ++differ;
    }
    EXPECT_EQ(differ, 0);
}

// The status is checked together with the number of warnings, so that a failing run can be told
// apart by its cause: a warning made fatal, or an error of the source.
TEST(Warnings, FatalWarningsFailTheRun) {
    struct FatalCase {
        std::string source;
        bool fatal;
        int status;
        std::size_t warnings;
    };
    // The first two cases differ only in the option, and so in the status. The third shows that
    // the option alone fails nothing. The last ends with status 1 and no warning at all, as -1 in
    // a DB is an error.
    const FatalCase cases[] = {
        {" DB 7/2\n END\n", true, 1, 1},
        {" DB 7/2\n END\n", false, 0, 1},
        {" DB 7\n END\n", true, 0, 0},
        {" DB 0-1\n END\n", true, 1, 0},  // an error, and no warning
    };
    for (const FatalCase& c : cases) {
        MemoryRun run;
        // In the fatal cases the warnings themselves are left off. The first case still expects
        // one, so fatalWarnings has to turn them on by itself.
        run.options.warnings = !c.fatal;
        run.options.fatalWarnings = c.fatal;
        run.files.files["prog.asm"] = c.source;
        run.run({"prog"});
        EXPECT_EQ(run.outcome.exitStatus, c.status) << c.source;
        EXPECT_EQ(warningsOf(run).size(), c.warnings) << c.source;
        // Status 1 must not cost the user the outputs: the HEX file and the listing are there in
        // each of the cases, also after the error.
        EXPECT_TRUE(run.files.files.count("prog.hex") && run.files.files.count("prog.lst")) << c.source;
    }
}

// The warnings reach the platform's sink as values, with the cause, the
// line of the file and the listing's number of it, and standard error as
// the lines of --gnu-errors.
TEST(Warnings, TheRunHandsThemOnAsValues) {
    MemoryRun run;
    run.options.warnings = true;
    run.files.files["prog.asm"] = " EJECT\n NOP\n DB 7/2\n MOV A,B,C\n END\n";
    run.run({"prog"});
    const auto& given = run.diagnostics.all;
    // This one is an ASSERT because the lines below index both entries; with fewer than two they
    // would read past the end of the vector.
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0].physicalLine, 3u);
    EXPECT_EQ(given[0].listingLine, 2);
    EXPECT_EQ(given[0].cause, pellux::WarningCause::FractionRounded);
    EXPECT_EQ(given[0].message, "7/2 is 3.5, not a whole number: the byte stored is 04H, its nearest integer");
    EXPECT_EQ(given[1].physicalLine, 4u);
    EXPECT_EQ(given[1].listingLine, 3);
    EXPECT_EQ(given[1].cause, pellux::WarningCause::IgnoredOperand);
    // Standard error names the line of the file, 3 and 4, and not the listing's number, so that
    // the place can be found in the source.
    EXPECT_EQ(run.standardError,
              "prog.asm:3: warning: " + given[0].message + "\nprog.asm:4: warning: " + given[1].message + "\n");
}

// The page keeps the first warnings, and a run counts and writes them
// all: its memory does not grow with the source.
TEST(Warnings, TheDataKeptIsBounded) {
    std::string source;
    constexpr std::size_t kKept = pellux::HtmlListing::kKeptWarnings;
    // Five lines more than the page keeps, each giving one warning, so the count of warnings and
    // the count shown on the page must come apart.
    const std::size_t lines = kKept + 5;
    for (std::size_t i = 0; i < lines; ++i) source += " DB 7/2\n";
    source += " END\n";
    pellux::MemoryFileSystem files;
    pellux::testing::StringSink consoleText;
    pellux::BatchConsole console(consoleText, nullptr);
    std::size_t written = 0;
    // The sink only counts the lines it is handed and keeps none of them. Together with the count
    // in the state this shows that the warnings past the kept ones are still written out.
    pellux::testing::LinesTo errorLines{[&](const std::string&) { ++written; }};
    pellux::Platform platform{console, files, errorLines, pellux::testing::fixedListingTime};
    pellux::RunOptions options;
    options.fatalWarnings = true;
    options.htmlListing = true;
    files.files["prog.asm"] = source;
    // The state is made here and not by MemoryRun, so that its count of warnings can be read after
    // the run.
    pellux::AssemblyState state(platform, options);
    EXPECT_EQ(pellux::runAssembler({"prog"}, state).exitStatus, 1);
    EXPECT_EQ(state.warnings->lines.count(), lines);
    EXPECT_EQ(written, lines);
    const std::string& page = files.files["prog.html"];
    std::size_t shown = 0;
    // Each message holds the phrase once, so its occurrences count the warnings on the page.
    // Moving on by one after a find keeps the next search from finding the same place again.
    for (std::size_t at = 0; (at = page.find("not a whole number", at)) != std::string::npos; ++at) ++shown;
    EXPECT_EQ(shown, kKept);
    // Line n of the source gives warning n, so the last one kept links to line kKept and none
    // links to the line after it. The quote behind the number keeps a longer number with the same
    // first digits from matching.
    EXPECT_NE(page.find("<a href=\"#L" + std::to_string(kKept) + "\">"), std::string::npos);
    EXPECT_EQ(page.find("<a href=\"#L" + std::to_string(kKept + 1) + "\">line"), std::string::npos);
}

// Source bytes in a message reach standard error as glyphs only.
TEST(Warnings, SourceBytesAreShownAsGlyphs) {
    // The operand too many holds an escape sequence that a terminal would carry out. The byte 1BH
    // must come out as the three bytes of its glyph, and the rest, [2J, as it stands, so the
    // message can still be read.
    MemoryRun run = MemoryRun::assemble(" MOV A,B,\x1b[2J\n END\n", true);
    EXPECT_EQ(run.standardError.find('\x1b'), std::string::npos) << run.standardError;
    EXPECT_NE(run.standardError.find("MOV takes two operands: \xE2\x86\x90[2J is ignored"), std::string::npos)
        << run.standardError;
}

// A message formed from pieces is shown as glyphs where a piece taken from
// the source holds such bytes (a text term, a name), and as it is where
// none does.
TEST(Warnings, SourcePiecesOfAFormedMessageAreShownAsGlyphs) {
    struct Case {
        const char* name;
        std::string source;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text term", " MVI A,'A'+2+3\n END\n", "in 'A'+2+3 the right term 2+3 is read as 2, so the value is 67"},
        {"control byte", " MVI A,'\x01'+2+3\n END\n", "in '\xE2\x98\xBA'+2+3 the right term"},
        {"control byte on two lines alike", " MVI A,'\x01'+2+3\n MVI A,'\x01'+2+3\n END\n",
         "2: warning: only one operator counts: in '\xE2\x98\xBA'+2+3 the right term"},
        {"DEL", " MVI A,'\x7F'+2+3\n END\n", "in '\xE2\x8C\x82'+2+3 the right term"},
        {"high byte in a name", "X\x80 EQU 1\n MVI A,X\x80+2+3\n END\n", "in X\xC3\x87+2+3 the right term"},
        {"high byte past eight", "ABCDEFG\xFF EQU 1\n MVI A,ABCDEFG\xFF+2+3\n END\n",
         "in ABCDEFG\xC2\xA0+2+3 the right term"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryRun run = MemoryRun::assemble(c.source, true);
        EXPECT_NE(run.standardError.find(c.shown), std::string::npos) << run.standardError;
        // The four raw bytes that the sources use. None of them is part of the UTF-8 of the glyphs
        // expected above, so finding one means that a source byte got through unchanged.
        for (const char raw : {'\x01', '\x7F', '\x80', '\xFF'})
            EXPECT_EQ(run.standardError.find(raw), std::string::npos) << run.standardError;
    }
}

// The message about a second operator, which a line may repeat from the
// line before, follows every change of the operand's text, of its right
// term and of its value, whether the texts are short or long.
// Standard error as the only sink of the warnings, formed in its held
// buffer, gives the lines a run that also collects the values gives.
void expectHeldAloneAsCollected(const std::string& source, const MemoryRun& collected) {
    // The caller hands in the run that also collected the values, so only the second run is made
    // here. Its options and the way of standard error must be set before run, which does the whole
    // assembly.
    MemoryRun alone;
    alone.options.warnings = true;
    alone.standardErrorAs = MemoryRun::StandardError::AloneHeld;
    alone.files.files["prog.asm"] = source;
    alone.run({"prog"});
    EXPECT_EQ(alone.standardError, collected.standardError);
}

// Expected texts are built from the parts of each step, not from the assembler's own forming, so a
// message kept from the line before and not brought up to date shows as a difference.
TEST(Warnings, ASecondOperatorIsToldAsEachLineHasIt) {
    struct Step {
        std::string operand;
        std::string right;
        std::string read;
        std::string value;
        std::string ignored;
    };
    // Names of 12, 20 and 40 letters take the operand from short to long.
    const std::string twelve = "ABCDEFGHIJKL";
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    // Its message outgrows the room a kept one has.
    const std::string forty = twenty + "UVWXYZABCDEFGHIJKLMN";
    // Most steps change one thing against the step before: nothing, the right term, the left one,
    // or only the last letter of a long name. The two steps with $ have the same text but not the
    // same value: five MVI of two bytes stand before the first, so it is 10 + 2, and the next is
    // 12 + 2.
    const Step steps[] = {
        {"1+2+3", "2+3", "2", "3", "+3"},
        {"1+2+3", "2+3", "2", "3", "+3"},
        {"1+2+4", "2+4", "2", "3", "+4"},
        {"2+2+4", "2+4", "2", "4", "+4"},
        {"1+2+34", "2+34", "2", "3", "+34"},
        {"$+2+3", "2+3", "2", "12", "+3"},
        {"$+2+3", "2+3", "2", "14", "+3"},
        {"1+2+3", "2+3", "2", "3", "+3"},
        {"1+3+3", "3+3", "3", "4", "+3"},
        {twelve + "+2+3", "2+3", "2", "3", "+3"},
        {"ABCDEFGHIJKM+2+3", "2+3", "2", "3", "+3"},
        {"ABCDEFGHIJKM+2+3", "2+3", "2", "3", "+3"},
        {twenty + "+2+3", "2+3", "2", "3", "+3"},
        {"ABCDEFGHIJKLMNOPQRSU+2+3", "2+3", "2", "3", "+3"},
        {"1+2+3", "2+3", "2", "3", "+3"},
        {forty + "+2+3", "2+3", "2", "3", "+3"},
        {forty + "+2+3", "2+3", "2", "3", "+3"},
        {forty + "+2+4", "2+4", "2", "3", "+4"},
        {"1+2+3", "2+3", "2", "3", "+3"},
    };
    // Each name is worth 1, so ABCDEFGHIJKM+2+3 differs from its neighbour ABCDEFGHIJKL+2+3 in the
    // name alone: value, right term and length are the same, and only a full comparison of the
    // text tells them apart.
    std::string source =
        twelve + " EQU 1\nABCDEFGHIJKM EQU 1\n" + twenty + " EQU 1\nABCDEFGHIJKLMNOPQRSU EQU 1\n" + forty + " EQU 1\n";
    Warnings expected;
    int line = 5;
    for (const Step& step : steps) {
        source += " MVI A," + step.operand + "\n";
        expected.push_back(std::to_string(++line) + ": only one operator counts: in " + step.operand +
                           " the right term " + step.right + " is read as " + step.read + ", so the value is " +
                           step.value + " and " + step.ignored + " is ignored");
    }
    source += " END\n";
    const MemoryRun collected = MemoryRun::assemble(source, true);
    EXPECT_EQ(warningsOf(collected), expected);
    expectHeldAloneAsCollected(source, collected);
}

// Lines past 0FFFFH over the bytes of the first lines, their numbers
// moving on by one, two or three and over carries of every kind: 9 to 10,
// 99 to 100, 199 to 200, 0FH to 10H, 0FFH to 100H, 65539 to 65540, 65799
// to 65800, with blocks between them, then back down to 65541. Each
// start is the first address past 0FFFFH, less 65536.
TEST(Warnings, TheByteWarningsAreToldAsEachLineHasThem) {
    // One byte for each line, so the first lines fill the addresses 0 to 269, and all steps past
    // 0FFFFH have to land on these once 65536 is taken off.
    constexpr int kFirstLines = 270;
    struct Step {
        int size;
        bool block;
        // Where an ORG puts the step, less 65536; -1 for behind the last.
        int org = -1;
    };
    // The sizes set how far the next address lies ahead: 1, 2 or 3. Blocks stand between them
    // because they give another message and produce no bytes. The last step goes back to address
    // 5.
    const Step steps[] = {{1, false}, {2, false}, {1, false}, {3, false}, {2, false},   {1, true},
                          {1, false}, {1, false}, {2, false}, {1, false}, {1, false},   {3, false},
                          {1, false}, {1, true},  {1, true},  {1, false}, {1, false, 5}};
    // The start decides which carries the steps meet. From 0 the third and fourth step lie at
    // 65539 and 65540; from 240 the addresses go from 255 to 256, 0FFH to 100H.
    for (const int start : {0, 20, 85, 190, 240}) {
        SCOPED_TRACE(start);
        std::string source;
        for (int line = 0; line < kFirstLines; ++line) source += " DB 1\n";
        source += " ORG " + std::to_string(65536 + start) + "\n";
        Warnings expected;
        // The line whose bytes each address below kFirstLines holds.
        std::vector<int> owners(kFirstLines);
        for (int address = 0; address < kFirstLines; ++address) owners[static_cast<std::size_t>(address)] = address + 1;
        int offset = start;
        int line = kFirstLines + 1;
        for (const Step& step : steps) {
            if (step.org >= 0) {
                source += " ORG " + std::to_string(65536 + step.org) + "\n";
                offset = step.org;
                ++line;
            }
            ++line;
            // The addresses must stay among those the first lines filled: past them owners has no
            // entry, and the step would go over nothing. The farthest of the steps, from start
            // 240, ends at 263.
            ASSERT_LE(offset + step.size, kFirstLines);
            const std::string from = std::to_string(65536 + offset);
            if (step.block) {
                source += " DS " + std::to_string(step.size) + "\n";
                // A block gives only the warning about storage, not one about bytes gone over, and
                // leaves owners as it is: DS yields no bytes, so the address still belongs to the
                // line that last wrote it.
                expected.push_back(std::to_string(line) +
                                   ": storage past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's "
                                   "block, from " +
                                   from + ", wrap around into 0000H and up");
            } else {
                source += " DB 1";
                for (int more = 1; more < step.size; ++more) source += ",1";
                source += "\n";
                char at[8];
                // Four hex digits, the H and the closing NUL take 6 of the 8 bytes. Offset 255
                // reads 00FFH.
                std::snprintf(at, sizeof at, "%04XH", static_cast<unsigned>(offset));
                const std::string atText = at[0] >= 'A' ? "0" + std::string(at) : std::string(at);
                // One warning for the whole DB, naming the address of its first byte and the line
                // that wrote that one, even where the bytes behind it came from other lines. It
                // comes before the warning about the top of memory, and the lists are compared in
                // order.
                expected.push_back(std::to_string(line) + ": bytes at " + atText + " go over bytes that line " +
                                   std::to_string(owners[static_cast<std::size_t>(offset)]) +
                                   " produced there: the HEX file holds records of both for the same addresses");
                expected.push_back(std::to_string(line) +
                                   ": code or data past 0FFFFH: the HEX file takes addresses modulo 10000H, so this "
                                   "line's bytes, from " +
                                   from + ", wrap around into 0000H and up");
                for (int byte = 0; byte < step.size; ++byte) owners[static_cast<std::size_t>(offset + byte)] = line;
            }
            offset += step.size;
        }
        source += " END\n";
        const MemoryRun collected = MemoryRun::assemble(source, true);
        Warnings told;
        // The ORG lines past 0FFFFH give a warning of their own about the location counter. It is
        // left out here, as the expected list covers only the steps; the comparison of standard
        // error below still includes it.
        for (const std::string& warning : warningsOf(collected)) {
            if (warning.find("the location counter becomes") == std::string::npos) told.push_back(warning);
        }
        EXPECT_EQ(told, expected);
        expectHeldAloneAsCollected(source, collected);
    }
}

// Where standard error is the only sink of the warnings, each is formed
// straight where its line goes out: the lines are those of a run that
// also collects them, whatever the message holds and wherever in the held
// buffer it starts.
TEST(Warnings, StandardErrorAloneGetsTheLinesItGetsBesideOtherSinks) {
    std::string manyLines;
    // With this many lines alike, messages start at many different places of the held buffer, some
    // of them close to its end.
    for (int i = 0; i < 3000; ++i) manyLines += " MVI A,1+2+3\n";
    // Each MVI takes two bytes, so 8 of the 40 lines fill 0FFF0H to 0FFFFH and the other 32 lie
    // past the top. The case below uses the text twice, so the second round goes over the bytes of
    // the first.
    std::string pastTheTop = " ORG 0FFF0H\n";
    for (int i = 0; i < 40; ++i) pastTheTop += " MVI A,1+2+3\n";
    struct Case {
        const char* name;
        std::string source;
    };
    const Case cases[] = {
        {"a warning of each kind of text", " MVI A,1+2+3\n MOV A,B,C\n DB 7/2\n"},
        {"source bytes shown as glyphs", " MVI A,'\x01'+2+3\n MVI A,'\x7F'+2+3\n MOV A,B,\x1b[2J\n"},
        {"a long operand with a glyph", " MVI A,'\x01'+2+" + std::string(60, '3') + "\n"},
        {"many lines across the buffer's end", manyLines},
        {"bytes past 0FFFFH over those of earlier lines", pastTheTop + " ORG 0\n" + pastTheTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = c.source + " END\n";
        const MemoryRun collected = MemoryRun::assemble(source, true);
        // Without this a source that gives no warning would pass, as two empty texts are equal.
        ASSERT_NE(collected.standardError, "");
        for (const auto way : {MemoryRun::StandardError::Alone, MemoryRun::StandardError::AloneHeld}) {
            MemoryRun alone;
            alone.options.warnings = true;
            alone.standardErrorAs = way;
            alone.files.files["prog.asm"] = source;
            alone.run({"prog"});
            EXPECT_EQ(alone.standardError, collected.standardError);
            // Nothing was collected, so standard error really was the only sink in this run and
            // the lines came from the way under test.
            EXPECT_TRUE(alone.diagnostics.all.empty());
        }
    }
}

// Each line of standard error names its line: counted on from the line
// before (past 9, 99 and 999) or formed anew after a gap or a change of
// kind, with the warnings alone and beside other sinks.
TEST(Warnings, StandardErrorNamesTheLineOfEachWarning) {
    enum class Gives { Nothing, Warning, Error };
    struct Case {
        const char* name;
        std::function<Gives(int)> lineGives;
    };
    const Case cases[] = {
        {"every line", [](int) { return Gives::Warning; }},
        {"every third line", [](int line) { return line % 3 == 0 ? Gives::Warning : Gives::Nothing; }},
        {"errors where the digits change",
         [](int line) {
             // The errors sit where the number gains a digit, at 10, 100 and 1000, and just
             // before, at 99. The warning behind each must not be counted up from a line that is
             // no longer the last one written.
             return line == 10 || line == 99 || line == 100 || line == 1000 ? Gives::Error : Gives::Warning;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source;
        std::string expected;
        for (int line = 1; line <= 1100; ++line) {
            const Gives gives = c.lineGives(line);
            // The source and the expected heads are built side by side from the same answer. FOO
            // is no mnemonic and gives the error; NOP gives nothing and so makes a gap in the
            // numbers.
            source += gives == Gives::Warning ? " MVI A,1+2+3\n" : gives == Gives::Error ? " FOO\n" : " NOP\n";
            if (gives != Gives::Nothing)
                expected +=
                    "prog.asm:" + std::to_string(line) + (gives == Gives::Warning ? ": warning: " : ": error: ") + "\n";
        }
        source += " END\n";
        for (const auto way : {MemoryRun::StandardError::WithCollector, MemoryRun::StandardError::AloneHeld}) {
            MemoryRun run;
            run.options.warnings = true;
            // With this option errors go to standard error too, in the same form as the warnings.
            // The case with errors needs both kinds in one stream.
            run.options.gnuErrors = true;
            run.standardErrorAs = way;
            run.files.files["prog.asm"] = source;
            run.run({"prog"});
            // Each line cut to its head.
            std::string heads;
            for (std::size_t at = 0; at < run.standardError.size();) {
                const std::size_t end = run.standardError.find('\n', at);
                // The first colon ends the file name and has no blank behind it, so the next ": "
                // is the one after the number, and the one after that ends the kind. Of
                // "prog.asm:10: warning: only one" the first 22 bytes are kept, up to and with the
                // blank before "only".
                const std::size_t kind = run.standardError.find(": ", run.standardError.find(':', at) + 1);
                const std::size_t headEnd = run.standardError.find(": ", kind + 2) + 2;
                // The smaller of the two ends keeps a head within its own line, should the line
                // hold no further ": ".
                heads += run.standardError.substr(at, std::min(headEnd, end) - at) + "\n";
                at = end + 1;
            }
            EXPECT_EQ(heads, expected);
        }
    }
}

}  // namespace
