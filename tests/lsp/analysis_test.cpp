// One assembly of a document in memory: the labels, the lines and the
// faults, as the run found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/diagnostics_bridge.h"

using pellux::ListingMode;
using pellux::lsp::analyse;
using pellux::lsp::Analysis;
using pellux::lsp::Severity;

namespace {

// The lines of the document among the lines of the files.
std::vector<std::uint64_t> documentLines(const std::vector<pellux::lsp::SourceLine>& lines) {
    // A line of another file becomes 0 instead of being dropped. Line numbers start at 1, so a
    // stray location in an included file makes the comparison fail rather than vanish from the
    // list.
    std::vector<std::uint64_t> numbers;
    for (const pellux::lsp::SourceLine& line : lines) numbers.push_back(line.file == 0 ? line.line : 0);
    return numbers;
}

// The numbers at the right are the physical lines that the tables below refer to. Adding, removing
// or reordering a line shifts those numbers, and a changed statement length shifts each later
// address.
const char* const kProgram =
    "PORT    EQU     10H\n"       // 1
    "        ORG     100H\n"      // 2
    "START:  MVI     A,PORT\n"    // 3
    "LOOP:   DCR     A\n"         // 4
    "        JNZ     LOOP\n"      // 5
    "        TITLE   second\n"    // 6
    "        LXI     H,TEXT+1\n"  // 7
    "        JMP     LOOP\n"      // 8
    "TEXT:   DB      'ABCD',0\n"  // 9
    "BUF:    DS      4\n"         // 10
    "        END     START\n"     // 11
    "AFTER:  NOP\n";              // 12, never reached

// Checks the label table: the value of each label, and the lines that define and use it.
TEST(Analysis, LabelsWithValuesDefinitionsAndUses) {
    const Analysis analysis = analyse(kProgram);
    EXPECT_EQ(analysis.exitStatus, 0);
    struct Expected {
        const char* name;
        float value;
        std::vector<std::uint64_t> definitions;
        std::vector<std::uint64_t> uses;
    };
    // The values follow from the statement lengths after ORG 100H (256): MVI takes 2 bytes, so
    // LOOP is 258. DCR, JNZ, LXI and JMP take 1+3+3+3 = 10, so TEXT is 268, and its DB of 5 bytes
    // puts BUF at 273. The operand of END counts as a use of START, and BUF is never used, so its
    // list is empty.
    const Expected expected[] = {
        {"PORT", 16, {1}, {3}},  {"START", 256, {3}, {11}}, {"LOOP", 258, {4}, {5, 8}},
        {"TEXT", 268, {9}, {7}}, {"BUF", 273, {10}, {}},
    };
    for (const Expected& e : expected) {
        // A fatal assertion follows because the later checks dereference the pointer, which is
        // null for an unknown name.
        const pellux::lsp::LabelFacts* label = pellux::lsp::findLabel(analysis, e.name);
        ASSERT_NE(label, nullptr) << e.name;
        EXPECT_EQ(label->value, e.value) << e.name;
        EXPECT_EQ(documentLines(label->definitions), e.definitions) << e.name;
        EXPECT_EQ(documentLines(label->uses), e.uses) << e.name;
    }
    // Behind END nothing is read, in either pass.
    EXPECT_EQ(pellux::lsp::findLabel(analysis, "AFTER"), nullptr);
}

// The program means the same in both languages, and so do its lines.
TEST(Analysis, EachLineWithItsAddressAndBytes) {
    struct Expected {
        std::uint64_t line;
        ListingMode mode;
        float address;
        std::vector<std::uint8_t> bytes;
        // The number printed in the listing, which falls behind the physical line after a TITLE.
        std::int64_t listingLine;
    };
    const Expected expected[] = {
        {3, ListingMode::AddressAndBytes, 256, {0x3E, 0x10}, 3},
        {5, ListingMode::AddressAndBytes, 259, {0xC2, 0x02, 0x01}, 5},
        // The TITLE line takes no listing number; the next one goes on from 5.
        {7, ListingMode::AddressAndBytes, 262, {0x21, 0x0D, 0x01}, 6},
        {9, ListingMode::AddressAndBytes, 268, {'A', 'B', 'C', 'D', 0}, 8},
        {10, ListingMode::AddressOnly, 273, {}, 9},
    };
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "classic");
        const Analysis analysis = analyse(kProgram, {.extended = extended});
        for (const Expected& e : expected) {
            // The key is a pair of file and line, and file 0 is the document itself.
            const pellux::lsp::LineFacts* facts = pellux::lsp::lineFacts(analysis, {0, e.line});
            ASSERT_NE(facts, nullptr) << e.line;
            EXPECT_EQ(facts->mode, e.mode) << e.line;
            EXPECT_EQ(facts->address, e.address) << e.line;
            EXPECT_EQ(facts->bytes, e.bytes) << e.line;
            EXPECT_EQ(facts->listingLine, e.listingLine) << e.line;
        }
        // An EQU line is looked up by its value, here PORT's 10H = 16, since it places nothing at
        // an address.
        EXPECT_EQ(pellux::lsp::lineFacts(analysis, {0, 1})->value, 16.0f);
        EXPECT_EQ(pellux::lsp::lineFacts(analysis, {0, 12}), nullptr);
        EXPECT_EQ(pellux::lsp::lineFacts(analysis, {0, 0}), nullptr);
    }
}

// One DB of 40 characters shows that the kept bytes are cut at kKeptBytes while byteCount still
// tells the full length. The text must stay longer than that limit for the test to show the
// difference.
TEST(Analysis, LongStatementsKeepTheirFirstBytesAndTheirCount) {
    const Analysis analysis = analyse(" DB '" + std::string(40, 'x') + "'\n END\n");
    const pellux::lsp::LineFacts* facts = pellux::lsp::lineFacts(analysis, {0, 1});
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(facts->bytes.size(), pellux::lsp::kKeptBytes);
    EXPECT_EQ(facts->byteCount, 40u);
}

TEST(Analysis, ErrorsAndWarningsOnTheLinesOfTheFile) {
    const std::string source =
        " TITLE x\n"      // 1: counted, though the listing gives it no number
        " MVI A,1+2+3\n"  // 2: a warning
        " JMP NOWHERE\n"  // 3: an error
        "X: NOP\n"
        "X: NOP\n"  // 5: defined twice
        " END\n";
    const Analysis analysis = analyse(source);
    EXPECT_EQ(analysis.exitStatus, 1);
    // Each diagnostic is flattened to line, severity letter and message, so one string comparison
    // checks all three and also their order.
    std::vector<std::string> seen;
    for (const pellux::lsp::Diagnostic& d : analysis.diagnostics)
        seen.push_back(std::to_string(d.physicalLine) + (d.severity == Severity::Error ? " E " : " W ") + d.message);
    // Fatal on a wrong count, because the checks below index up to seen[4].
    ASSERT_EQ(seen.size(), 5u) << ::testing::PrintToString(seen);
    EXPECT_TRUE(seen[0].starts_with("2 W only one operator counts")) << seen[0];
    EXPECT_EQ(seen[1], "3 E Unknown operand type [NOWHERE]");
    // Both rows of X are checked against each line that defines it.
    EXPECT_EQ(seen[2], "4 E Phase error of label in 2nd pass");
    EXPECT_EQ(seen[3], "5 E Duplicate definition of X ");
    EXPECT_EQ(seen[4], "5 E Phase error of label in 2nd pass");
    EXPECT_EQ(documentLines(pellux::lsp::findLabel(analysis, "X")->definitions), (std::vector<std::uint64_t>{4, 5}));

    const Analysis quiet = analyse(source, {.warnings = false});
    EXPECT_EQ(quiet.diagnostics.size(), 4u);
}

// The editor's setting takes the language the build takes with -x.
TEST(Analysis, TheExtendedLanguageWhenTheSettingsAskForIt) {
    // HIGH is an operator of the extended language only, so the same source fails in one run and
    // passes in the other.
    const std::string source = "X EQU 1234H\n MVI A,HIGH X\n END\n";
    const Analysis classic = analyse(source);
    EXPECT_EQ(classic.exitStatus, 1);
    EXPECT_FALSE(classic.diagnostics.empty());
    const Analysis extended = analyse(source, {.extended = true});
    EXPECT_EQ(extended.exitStatus, 0);
    // The streamed text is evaluated only when the check fails, that is when the list has an
    // element, so front() is not called on an empty list.
    EXPECT_TRUE(extended.diagnostics.empty()) << extended.diagnostics.front().message;
    const pellux::lsp::LabelFacts* label = pellux::lsp::findLabel(extended, "X");
    ASSERT_NE(label, nullptr);
    // 1234H is 4096 + 512 + 48 + 4 = 4660.
    EXPECT_EQ(label->value, 4660.0f);
    EXPECT_EQ(documentLines(label->definitions), (std::vector<std::uint64_t>{1}));
}

TEST(Analysis, SourcesWithoutEndOrWithoutLines) {
    const Analysis noEnd = analyse("A1: NOP");
    ASSERT_EQ(noEnd.diagnostics.size(), 1u);
    EXPECT_EQ(noEnd.diagnostics[0].message, "END statement not found at end of source file");
    EXPECT_EQ(noEnd.diagnostics[0].physicalLine, 1u);

    // The second text is two NUL bytes. Its length is passed explicitly, since a string built from
    // the literal alone would stop at the first NUL and equal the empty one.
    for (const std::string& empty : {std::string(), std::string("\0\0", 2)}) {
        const Analysis nothing = analyse(empty);
        // Status 2 comes without any diagnostic, unlike status 1 for a source with errors, so the
        // status is the only sign that nothing was assembled.
        EXPECT_EQ(nothing.exitStatus, 2);
        EXPECT_TRUE(nothing.diagnostics.empty());
        EXPECT_TRUE(nothing.labels.empty());
    }
}

TEST(DiagnosticsBridge, KeepsCopiesWithTheTextsAsGlyphs) {
    std::vector<pellux::lsp::Diagnostic> kept;
    // The bridge appends to the caller's vector, which therefore has to outlive it.
    pellux::lsp::DiagnosticsBridge bridge(kept);
    // Both strings are overwritten after the reports. Filling message with equally many x's reuses
    // its storage, so a diagnostic that merely pointed there would compare as x's. The last byte,
    // 82H, is é in code page 437 and must arrive as UTF-8.
    std::string message = "bytes at 0000 go over bytes that line 2 produced there \x82";
    std::string file = "prog.asm";
    const pellux::RelatedLocation related[] = {{pellux::RelatedRole::OverwrittenBytes, file, 2, 2, 33, 6}};
    bridge.report({.severity = pellux::Severity::Warning,
                   .cause = pellux::WarningCause::OverwrittenBytes,
                   .file = file,
                   .physicalLine = 4,
                   .listingLine = 4,
                   .columns = pellux::ColumnRange{1, 4},
                   .message = message,
                   .related = related});
    // An error has no warning cause, so Count is passed in its place and the kept code is empty.
    // The absent columns must stay absent rather than turn into a zero range.
    bridge.report({.severity = pellux::Severity::Error,
                   .cause = pellux::WarningCause::Count,
                   .file = file,
                   .physicalLine = 7,
                   .listingLine = 6,
                   .columns = std::nullopt,
                   .message = "Bad thing",
                   .related = {}});
    // The run's texts are gone after the call.
    message.assign(message.size(), 'x');
    file.clear();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].severity, Severity::Warning);
    EXPECT_EQ(kept[0].physicalLine, 4u);
    EXPECT_EQ(kept[0].columns, (pellux::ColumnRange{1, 4}));
    EXPECT_EQ(kept[0].message, "bytes at 0000 go over bytes that line 2 produced there \u00e9");
    EXPECT_EQ(kept[0].code, "overwritten-bytes");
    ASSERT_EQ(kept[0].related.size(), 1u);
    EXPECT_EQ(kept[0].related[0].physicalLine, 2u);
    EXPECT_EQ(kept[1].severity, Severity::Error);
    EXPECT_FALSE(kept[1].columns.has_value());
    EXPECT_EQ(kept[1].code, "");
    EXPECT_TRUE(kept[1].related.empty());
}

TEST(DiagnosticsBridge, EveryWarningCauseHasItsOwnCode) {
    std::vector<std::string_view> codes;
    // Runs over the enum by number, which relies on the causes being contiguous from 0 with Count
    // last. A cause added without a code, or with one already taken, fails here.
    for (int cause = 0; cause < static_cast<int>(pellux::WarningCause::Count); ++cause) {
        const std::string_view code = pellux::lsp::warningCode(static_cast<pellux::WarningCause>(cause));
        EXPECT_FALSE(code.empty()) << cause;
        // The search comes before the push, otherwise each code would find itself.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0) << code;
        codes.push_back(code);
    }
    // These spellings are fixed as literals, so renaming a code shows up here.
    EXPECT_EQ(pellux::lsp::warningCode(pellux::WarningCause::ForwardReference), "forward-reference");
    EXPECT_EQ(pellux::lsp::warningCode(pellux::WarningCause::AfterEnd), "after-end");
    EXPECT_EQ(pellux::lsp::warningCode(pellux::WarningCause::Count), "");
}

TEST(Analysis, DiagnosticsNameTheFieldTheCauseAndTheEarlierLine) {
    // Columns are bytes of the line as read: the tab counts one.
    const Analysis analysis = analyse(
        "\tJMP\tNOWHERE\n"  // 1: the operand at 5-12
        " ORG 10H\n"
        " NOP\n"  // 3
        " ORG 10H\n"
        " NOP\n"  // 5: over line 3's byte
        " END\n");
    // Both NOPs land on 10H, so the second overwrites the byte of the first. Together with the
    // unknown operand that makes two diagnostics.
    ASSERT_EQ(analysis.diagnostics.size(), 2u);
    const pellux::lsp::Diagnostic& error = analysis.diagnostics[0];
    EXPECT_EQ(error.physicalLine, 1u);
    // Columns count from 0 and the end is exclusive: tab 0, JMP 1 to 3, tab 4, NOWHERE 5 to 11,
    // hence 5 and 12.
    EXPECT_EQ(error.columns, (pellux::ColumnRange{5, 12}));
    EXPECT_EQ(error.code, "");
    const pellux::lsp::Diagnostic& overlap = analysis.diagnostics[1];
    EXPECT_EQ(overlap.physicalLine, 5u);
    EXPECT_EQ(overlap.code, "overwritten-bytes");
    ASSERT_EQ(overlap.related.size(), 1u);
    EXPECT_EQ(overlap.related[0].physicalLine, 3u);
}

}  // namespace

// An open buffer stands for its file, which need not be on disk at all;
// each line of an included file is a line of that file.
TEST(Analysis, IncludedFilesFromOpenBuffersKeptByFile) {
    const std::string library = "BDOS EQU 5\n\nWBOOT EQU 0\n";
    // The lambda holds a reference to library, so the buffer must live through the analysis. It
    // answers for one exact path and returns null for others.
    const pellux::lsp::DocumentPlace place{.path = "/virtual/main.asm",
                                           .workspace = {},
                                           .openTexts = [&library](const std::string& path) -> const std::string* {
                                               return path == "/virtual/DEFS.LIB" ? &library : nullptr;
                                           }};
    const Analysis analysis = analyse(" NOP\n MACLIB defs\n CALL BDOS\n JMP WBOOT\n END\n", {.extended = true}, place);
    EXPECT_EQ(analysis.exitStatus, 0);
    ASSERT_EQ(analysis.files.size(), 2u);
    // MACLIB defs is looked up as DEFS.LIB in the folder of the main file.
    EXPECT_EQ(analysis.files[1].path, "/virtual/DEFS.LIB");
    EXPECT_EQ(analysis.files[1].shownName, "DEFS.LIB");
    EXPECT_EQ(analysis.files[1].includedAt, (pellux::lsp::SourceLine{0, 2}));
    // lineBytes counts lines from 0 while SourceLine counts from 1, so index 2 here is the same
    // line as {1, 3} below.
    EXPECT_EQ(analysis.files[1].text.lineBytes(2), "WBOOT EQU 0");
    const pellux::lsp::LabelFacts* wboot = pellux::lsp::findLabel(analysis, "WBOOT");
    ASSERT_NE(wboot, nullptr);
    EXPECT_EQ(wboot->definitions, (std::vector<pellux::lsp::SourceLine>{{1, 3}}));
    // The document's lines are its own, whatever it included before them.
    EXPECT_EQ(wboot->uses, (std::vector<pellux::lsp::SourceLine>{{0, 4}}));
    const pellux::lsp::LineFacts* call = pellux::lsp::lineFacts(analysis, {0, 3});
    ASSERT_NE(call, nullptr);
    // The NOP takes address 0 and the EQUs of the library produce no bytes, so CALL starts at 1.
    EXPECT_EQ(call->address, 1.0f);
    EXPECT_EQ(call->bytes, (std::vector<std::uint8_t>{0xCD, 0x05, 0x00}));
    const pellux::lsp::LineFacts* bdos = pellux::lsp::lineFacts(analysis, {1, 1});
    ASSERT_NE(bdos, nullptr);
    EXPECT_EQ(bdos->mode, ListingMode::ValueLine);
    EXPECT_EQ(bdos->value, 5.0f);
    EXPECT_EQ(pellux::lsp::lineFacts(analysis, {1, 4}), nullptr);
    EXPECT_EQ(pellux::lsp::lineFacts(analysis, {2, 1}), nullptr);
}

// A file read twice keeps what its first reading made of its lines.
TEST(Analysis, AFileIncludedTwiceKeepsItsFirstLines) {
    const std::string bytes = " DB 1,2\n";
    const pellux::lsp::DocumentPlace place{.path = "/virtual/main.asm",
                                           .workspace = {},
                                           .openTexts = [&bytes](const std::string& path) -> const std::string* {
                                               return path == "/virtual/bytes.asm" ? &bytes : nullptr;
                                           }};
    const Analysis analysis =
        analyse(" ORG 10H\n INCLUDE bytes.asm\n INCLUDE bytes.asm\n DW 3\n END\n", {.extended = true}, place);
    EXPECT_EQ(analysis.exitStatus, 0);
    // Both INCLUDEs share one entry: the document and bytes.asm, not three files.
    ASSERT_EQ(analysis.files.size(), 2u);
    const pellux::lsp::LineFacts* first = pellux::lsp::lineFacts(analysis, {1, 1});
    ASSERT_NE(first, nullptr);
    // The first reading puts the two bytes at 16 and 17, the second at 18 and 19. The facts kept
    // for the line are those of 16, while DW follows at 20.
    EXPECT_EQ(first->address, 16.0f);
    EXPECT_EQ(first->bytes, (std::vector<std::uint8_t>{1, 2}));
    const pellux::lsp::LineFacts* after = pellux::lsp::lineFacts(analysis, {0, 4});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->address, 20.0f);
    EXPECT_EQ(after->listingLine, 6);
}
