// Macros of the extended language: the replacement of a body line, the
// bytes whole runs give for expansions, and the errors as values, each
// naming the body line and the call.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "extended/macros.h"
#include "output_agreement.h"
#include "run_in_memory.h"

using pellux::CollectedDiagnostic;
using pellux::RelatedRole;
using pellux::Severity;
using pellux::extended::Binding;
using pellux::extended::substituteLine;
using pellux::testing::MemoryRun;

namespace {

struct SubstitutionCase {
    const char* line;
    // Each pair is a parameter name, uppercase and without $, and the argument text put in its
    // place; the name in the line may be in any case.
    std::vector<Binding> bindings;
    const char* expected;
};

// In "0&N&H" with N as 1F both & are dropped and the parts join to 01FH. In "A&B" neither side is
// bound, so the & stays. A ;; comment goes together with the blanks before it: " DB N   ;; N gone"
// gives " DB 5". The binding of H leaves 10H alone because the H is part of a number.
const SubstitutionCase kSubstitutions[] = {
    // Whole names only, any case, $ ignored in the name as written.
    {" MVI A,N", {{"N", "5"}}, " MVI A,5"},
    {" MVI A,NN+N", {{"N", "5"}}, " MVI A,NN+5"},
    {" DB n$,N1", {{"N", "5"}}, " DB 5,N1"},
    {" MOV A,REG", {{"REG", "B"}}, " MOV A,B"},
    // & joins on either side and is dropped; other & stay.
    {"L&N: NOP", {{"N", "7"}}, "L7: NOP"},
    {" JMP N&X", {{"N", "7"}}, " JMP 7X"},
    {" DB 0&N&H", {{"N", "1F"}}, " DB 01FH"},
    {" DB A&B", {{"N", "1"}}, " DB A&B"},
    // A number's letters are no names.
    {" DB 10H", {{"H", "9"}}, " DB 10H"},
    // Inside quotes only a name joined by &.
    {" DB 'N',N", {{"N", "5"}}, " DB 'N',5"},
    {" DB '&N'", {{"N", "X"}}, " DB 'X'"},
    {" DB 'N&-'", {{"N", "X"}}, " DB 'X-'"},
    {" DB 'it''s &N'", {{"N", "X"}}, " DB 'it''s X'"},
    // A comment is kept as written, a ;; comment dropped, to the next !.
    {" DB N ; N here", {{"N", "5"}}, " DB 5 ; N here"},
    {" DB N   ;; N gone", {{"N", "5"}}, " DB 5"},
    {" DB N ;; gone ! DB N", {{"N", "5"}}, " DB 5! DB 5"},
    {" DB N ; kept ! DB N", {{"N", "5"}}, " DB 5 ; kept ! DB 5"},
    // An empty argument leaves nothing.
    {" IF NUL P", {{"P", ""}}, " IF NUL "},
    {" DB 1", {}, " DB 1"},
};

TEST(MacroSubstitution, ReplacesBoundNamesAsTheLanguageReadsThem) {
    for (const SubstitutionCase& c : kSubstitutions)
        EXPECT_EQ(substituteLine(c.line, c.bindings), c.expected) << c.line;
}

// The bytes of a whole -x run, as the .BIN image holds them.
std::string bytesOf(const std::string& source) {
    // The run works on files held in memory: the source goes in as prog.asm, the run is given the
    // name without extension, and the image comes back as prog.bin.
    MemoryRun run;
    run.options.extended = true;
    run.options.binImage = true;
    run.files.files["prog.asm"] = source;
    run.run({"prog"});
    std::string hex;
    for (const char byte : run.files.files["prog.bin"]) {
        // char may be signed, and a byte such as FFH would then shift to a negative index into
        // kDigits.
        const auto c = static_cast<unsigned char>(byte);
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // Puts a blank between bytes and none at either end, so 3EH and 05H give "3E 05" and an
        // empty image gives an empty string.
        if (!hex.empty()) hex += ' ';
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

struct ValueCase {
    const char* name;
    std::string source;
    const char* bytes;
};

// Some results need a trace. With X at 20, %X+1 passes the text 21, and P&0 joins to 210, or D2H.
// LOCAL H gets its own name in each expansion, so the two words hold the addresses 0 and 2. In the
// macro with parameters A and B, the call M 9,C turns MOV B,M into MOV C,M, or 4EH. EXITM in the
// third round of REPT 10 ends the remaining rounds too, which leaves 01 02.
const ValueCase kValues[] = {
    {"parameters and a register name as one", "LD MACRO R,V\n MVI R,V\n ENDM\n LD A,5\n LD B,0FFH\n END\n",
     "3E 05 06 FF"},
    {"a parameter named like a register wins in the body", "M MACRO A,B\n DB A,B\n MOV B,M\n ENDM\n M 9,C\n END\n",
     "09 01 4E"},
    {"missing arguments are empty, NUL tells",
     "M MACRO P\n IF NUL P\n DB 1\n ELSE\n DB P\n ENDIF\n ENDM\n M\n M 7\n END\n", "01 07"},
    {"NUL of a blank < > argument", "M MACRO P\n DB NUL P\n ENDM\n M <>\n M < >\n M 0\n END\n", "FF FF 00"},
    {"< > holds commas, a quoted argument keeps its quotes", "M MACRO P,Q\n DB P\n DB Q\n ENDM\n M <1,2>,'a,b'\n END\n",
     "01 02 61 2C 62"},
    {"%expr passes the value in decimal", "X EQU 20\nM MACRO P\n DB P&0\n ENDM\n M %X+1\n END\n", "D2"},
    {"& joins, also inside quotes", "M MACRO L,C\nL&1: DB '&C'\n DW L&1\n ENDM\n M Q,Z\n END\n", "5A 00 00"},
    {"LOCAL names differ per expansion", "M MACRO\n LOCAL H\nH: DW H\n ENDM\n M\n M\n END\n", "00 00 02 00"},
    {"EXITM ends the expansion and the IFs opened in it",
     "M MACRO P\n DB 1\n IF P\n EXITM\n ENDIF\n DB 2\n ENDM\n M 1\n M 0\n DB 3\n END\n", "01 01 02 03"},
    {"REPT with 0 and many rounds", " REPT 0\n DB 9\n ENDM\n REPT 3\n DB 1\n ENDM\n END\n", "01 01 01"},
    {"REPT counts with SET", "N SET 0\n REPT 4\nN SET N+1\n DB N\n ENDM\n END\n", "01 02 03 04"},
    {"EXITM in REPT ends every round left",
     "N SET 0\n REPT 10\nN SET N+1\n IF N EQ 3\n EXITM\n ENDIF\n DB N\n ENDM\n END\n", "01 02"},
    {"IRP once per item, none for <>", " IRP R,<B,D,H>\n PUSH R\n ENDM\n IRP R,<>\n NOP\n ENDM\n END\n", "C5 D5 E5"},
    {"IRPC once per character", " IRPC C,XYZ\n DB '&C'\n ENDM\n IRPC C,\n NOP\n ENDM\n END\n", "58 59 5A"},
    {"expansions nest in expansions",
     "INNER MACRO V\n DB V\n ENDM\nOUTER MACRO V\n INNER V\n INNER V+1\n ENDM\n OUTER 4\n END\n", "04 05"},
    {"a definition inside an expansion",
     "DEF MACRO N,V\nN MACRO\n DB V\n ENDM\n ENDM\n DEF ONE,1\n DEF TWO,2\n TWO\n ONE\n END\n", "02 01"},
    {"a redefinition replaces the macro from its line on",
     "M MACRO\n DB 1\n ENDM\n M\nM MACRO\n DB 2\n ENDM\n M\n END\n", "01 02"},
    {"REPT inside a macro body", "M MACRO N\n REPT N\n DB N\n ENDM\n ENDM\n M 2\n END\n", "02 02"},
    {"an indented macro named like a mnemonic keeps its body out of the code in every pass",
     " JMP AFTER\n  NOP MACRO\n NOP\n ENDM\nAFTER: DW AFTER\n END\n", "C3 03 00 03 00"},
    {"statements joined by ! open and close bodies on one line",
     "M MACRO P ! DB P ! ENDM\n M 1\n REPT 2 ; twice ! DB 2 ! ENDM\nN MACRO\n DB 3 ! ENDM\n N\n END\n", "01 02 02 03"},
    {";; comment lines are left out, a label on the call line",
     "M MACRO\n;; not repeated\n NOP\n ENDM\nHERE: M\n DW HERE\n END\n", "00 00 00"},
};

// Compares the whole image, so a byte too many, as from a macro body assembled where it is
// defined, fails too.
TEST(MacroExpansions, GiveTheBytesOfTheLinesTheyStandFor) {
    for (const ValueCase& c : kValues) EXPECT_EQ(bytesOf(c.source), c.bytes) << c.name;
}

struct ExpectedError {
    std::uint64_t physicalLine;
    std::int64_t listingLine;
    std::string message;
    std::optional<std::uint64_t> callLine;  // the macro call named beside it
};

struct ErrorCase {
    const char* name;
    std::string source;
    std::vector<ExpectedError> errors;
};

const ErrorCase kErrors[] = {
    {"a macro that expands itself stops at the depth limit",
     "SELF MACRO\n SELF\n ENDM\n SELF\n END\n",
     {{2, 68, "Macro expansions nested more than 64 deep", 2}}},
    {"MACRO without ENDM, at the opening line",
     " NOP\nM MACRO\n NOP\n END\n",
     {{2, 2, "MACRO M without ENDM", std::nullopt},
      {4, 4, "END statement not found at end of source file", std::nullopt}}},
    {"a REPT in a body takes the body's ENDM",
     "M MACRO\n REPT 2\n ENDM\n M\n END\n",
     {{1, 1, "MACRO M without ENDM", std::nullopt},
      {5, 5, "END statement not found at end of source file", std::nullopt}}},
    {"too many arguments", "M MACRO A,B\n ENDM\n M 1,2,3\n END\n", {{3, 3, "Macro M takes 2 arguments, 3 given", {}}}},
    {"use before the definition",
     " M\nM MACRO\n NOP\n ENDM\n END\n",
     {{1, 1, "Macro M is used before its definition", std::nullopt}}},
    {"a macro named MOV",
     "MOV MACRO X\n DB X\n ENDM\n NOP\n END\n",
     {{1, 1, "Macro named like a mnemonic or directive: MOV", {}}}},
    {"an error in an expanded line names the body line and the call",
     " NOP\nM MACRO\n DB 1\n JMP NOWHERE\n ENDM\n M\n END\n",
     {{4, 8, "Undefined symbol", 6}}},
    {"LOCAL and EXITM outside a macro, ENDM alone",
     " LOCAL X\n EXITM\n ENDM\n END\n",
     {{1, 1, "LOCAL outside a macro", {}},
      {2, 2, "EXITM outside a macro", {}},
      {3, 3, "ENDM without MACRO, REPT, IRP or IRPC", {}}}},
    {"an IF left open at the end of an expansion",
     "M MACRO\n IF 1\n ENDM\n M\n END\n",
     {{2, 5, "IF without ENDIF at the end of the expansion of M", 4}}},
    {"REPT on a name defined below",
     " REPT N\n NOP\n ENDM\nN EQU 2\n END\n",
     {{1, 1, "Symbol must be defined before use", {}}}},
    {"statements behind the closing ENDM",
     "M MACRO ! NOP ! ENDM ! DB 4\n END\n",
     {{1, 1, "The statements behind ENDM on its line are not assembled", {}}}},
    {"a parameter that is not a name", "M MACRO 1X\n ENDM\n END\n", {{1, 1, "Macro parameter is not a name: 1X", {}}}},
};

TEST(MacroErrors, NameTheirLineAndTheCall) {
    for (const ErrorCase& c : kErrors) {
        MemoryRun run;
        run.options.extended = true;
        run.files.files["prog.asm"] = c.source;
        run.run({"prog"});
        std::vector<const CollectedDiagnostic*> errors;
        // Warnings are passed over, so a row lists errors alone, in the order they are reported.
        for (const CollectedDiagnostic& d : run.diagnostics.all)
            if (d.severity == Severity::Error) errors.push_back(&d);
        ASSERT_EQ(errors.size(), c.errors.size()) << c.name;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            const CollectedDiagnostic& d = *errors[i];
            const ExpectedError& e = c.errors[i];
            EXPECT_EQ(d.file, "prog.asm") << c.name;
            EXPECT_EQ(d.physicalLine, e.physicalLine) << c.name << " #" << i;
            EXPECT_EQ(d.listingLine, e.listingLine) << c.name << " #" << i;
            EXPECT_EQ(d.message, e.message) << c.name << " #" << i;
            // The call, then the body line the diagnostic is given on.
            ASSERT_EQ(d.related.size(), e.callLine ? 2u : 0u) << c.name << " #" << i;
            if (e.callLine) {
                EXPECT_EQ(d.related[0].role, RelatedRole::MacroCall) << c.name;
                EXPECT_EQ(d.related[0].file, "prog.asm") << c.name;
                EXPECT_EQ(d.related[0].physicalLine, *e.callLine) << c.name;
                EXPECT_EQ(d.related[1].role, RelatedRole::MacroBodyLine) << c.name;
                EXPECT_EQ(d.related[1].physicalLine, e.physicalLine) << c.name;
                // The body line is given by its number at the definition, where file and listing
                // lines agree in these rows because no expansion comes before it: the JMP is
                // listed as 4 there and as 8 in the expansion.
                EXPECT_EQ(d.related[1].listingLine, e.physicalLine) << c.name;
            }
        }
        // Every row holds at least one error, so the run must end with 1.
        EXPECT_EQ(run.outcome.exitStatus, 1) << c.name;
    }
}

TEST(MacroErrors, AHugeArgumentIsALongStatementNotACrash) {
    MemoryRun run;
    run.options.extended = true;
    run.files.files["prog.asm"] = "M MACRO P\n DB P\n ENDM\n M " + std::string(1'000'000, 'A') + "\n NOP\n END\n";
    run.run({"prog"});
    std::vector<std::string> messages;
    for (const CollectedDiagnostic& d : run.diagnostics.all)
        messages.push_back(d.message + " " + std::to_string(d.physicalLine));
    EXPECT_EQ(messages, std::vector<std::string>{"Statement longer than 255 characters 4"});
    // One data record with the single byte 00 of NOP at address 0, then the end record: the long
    // call gave no code, and assembly went on behind it. The checksum FF brings the sum of the
    // record, 01 for the count, to 00 modulo 256.
    EXPECT_EQ(run.files.files["prog.hex"], ":0100000000FF\r\n:00000001FF\r\n");
}

TEST(MacroListing, MarksExpandedLinesAndListsOnlyTheirCodeWhenAsked) {
    const std::string source = "M MACRO\n IF 1\n DB 1\n ENDIF\n ENDM\n M\n END\n";
    for (const bool codeOnly : {false, true}) {
        MemoryRun run;
        run.options.extended = true;
        run.options.macroCodeOnly = codeOnly;
        run.files.files["prog.asm"] = source;
        run.run({"prog"});
        const std::string& listing = run.listing();
        EXPECT_NE(listing.find("                 6   M\r\n"), std::string::npos) << codeOnly;
        EXPECT_NE(listing.find("0000 01          8*  DB 1\r\n"), std::string::npos) << codeOnly;
        // The expanded IF gives no code, so it is present exactly when codeOnly is false.
        EXPECT_EQ(listing.find("                 7*  IF 1\r\n") != std::string::npos, !codeOnly);
        EXPECT_NE(listing.find("                 2   IF 1\r\n"), std::string::npos) << codeOnly;
    }
}

}  // namespace

namespace {

// Runs the source with an HTML listing, checks that the run ended with 0 and that the page is
// valid, and returns the page. The checks are EXPECT because the ASSERT macros of the library
// return without a value and do not compile in a function that returns one.
std::string macroPage(const std::string& source, bool codeOnly) {
    MemoryRun run;
    run.options.extended = true;
    run.options.htmlListing = true;
    run.options.macroCodeOnly = codeOnly;
    run.files.files["prog.asm"] = source;
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    EXPECT_EQ(pellux::agreement::checkHtmlPage(run.page()), "");
    return run.page();
}

struct PageCase {
    const char* what;
    const char* source;
    bool codeOnly;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

const PageCase kPageCases[] = {
    {"calls, one never called, one defined again",
     " NOP\nTWICE MACRO\n NOP\n ENDM\n TWICE\nLBL: twice\nunused MACRO X\n DB X\n ENDM\n TWICE\n"
     "TWICE MACRO\n DB 2\n ENDM\n TWICE\n END\n",
     false,
     {
         // Each call's name to the definition it expands.
         R"(<span id="L5">                 5   <a href="#L2">TWICE</a></span>)",
         R"(<span id="L7">                 7  <a class="d" href="#S1">LBL</a>: <a href="#L2">twice</a></span>)",
         R"(<span id="L12">                12   <a href="#L2">TWICE</a></span>)",
         R"(<span id="L17">                17   <a href="#L14">TWICE</a></span>)",
         // Each definition's name to its row.
         R"(<span id="L2">                 2  <a class="d" href="#M2">TWICE</a> MACRO</span>)",
         R"(<span id="L9">                 9  <a class="d" href="#M9">unused</a> MACRO X</span>)",
         R"(<span id="L14">                14  <a class="d" href="#M14">TWICE</a> MACRO</span>)",
         // The rows by name in any case, each with every call.
         "<tr id=\"M2\"><td><a href=\"#L2\">TWICE</a></td><td>2</td><td><a href=\"#L5\">5</a> <a href=\"#L7\">7</a> "
         "<a href=\"#L12\">12</a></td></tr>\r\n"
         "<tr id=\"M14\"><td><a href=\"#L14\">TWICE</a></td><td>14</td><td><a href=\"#L17\">17</a></td></tr>\r\n"
         "<tr id=\"M9\"><td><a href=\"#L9\">unused</a></td><td>9</td><td></td></tr>\r\n",
         R"(<a href="#symbols">Symbol table</a> · <a href="#macros">Macros</a></p>)",
     },
     {R"(<a href="#L2">NOP</a>)"}},
    {"a definition hidden in an expansion",
     "OUTER MACRO\nINNER MACRO\n DB 1\n ENDM\n ENDM\n OUTER\n INNER\n END\n",
     true,
     {R"(<span id="L10">                10   INNER</span>)",
      "<tr id=\"M1\"><td><a href=\"#L1\">OUTER</a></td><td>1</td><td><a href=\"#L6\">6</a></td></tr>\r\n</tbody>"},
     {R"(id="M7")"}},
    {"no macro", " NOP\nREPT 2\n NOP\n ENDM\n END\n", false, {}, {R"(id="macros")", R"(href="#M)"}},
};

TEST(MacroPage, LinksEachCallToItsDefinitionAndEachDefinitionToItsRowOfCalls) {
    for (const PageCase& c : kPageCases) {
        // Also names the case in failures raised inside macroPage, which is not told which case it
        // runs.
        SCOPED_TRACE(c.what);
        const std::string page = macroPage(c.source, c.codeOnly);
        for (const char* fragment : c.present)
            EXPECT_NE(page.find(fragment), std::string::npos) << c.what << ": " << fragment;
        // Catches a link too many, such as one on the NOP of an expansion or one to a definition
        // that is not listed.
        for (const char* fragment : c.absent)
            EXPECT_EQ(page.find(fragment), std::string::npos) << c.what << ": " << fragment;
    }
}

}  // namespace
