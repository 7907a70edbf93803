// Hostile and odd sources, in memory: junk, huge lines, odd line ends, every byte value, full tables, extreme operands.
// Whatever comes in, the run ends normally, the console shows no control byte, and the HEX records agree with the
// listing (fuzz/output_agreement.h); with --html the same files come out, and a page with no control byte, no script
// and no link without its anchor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "checked_run.h"
#include "output_agreement.h"
#include "run_in_memory.h"

namespace {

using pellux::testing::assembleChecked;
using pellux::testing::hexData;
using pellux::testing::MemoryRun;
using pellux::testing::missingEndAt;
namespace check = pellux::agreement;
namespace fs = std::filesystem;
using namespace std::string_literals;

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(OutputAgreement, CatchesAPageWithALinkWithoutAnchorAScriptOrAControlByte) {
    MemoryRun run;
    run.options.htmlListing = true;
    run.files.files["prog.asm"] = "X1: JMP X1\r\n END\r\n";
    run.run({"prog"});
    const std::string page = run.page();
    ASSERT_EQ(check::checkHtmlPage(page), "");
    const auto changed = [&page](const std::string& from, const std::string& to) {
        std::string text = page;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    EXPECT_NE(check::checkHtmlPage(changed("href=\"#L1\"", "href=\"#L7\"")), "");
    EXPECT_NE(check::checkHtmlPage(changed("id=\"L2\"", "id=\"L1\"")), "");
    EXPECT_NE(check::checkHtmlPage(changed("JMP", "<script>")), "");
    EXPECT_NE(check::checkHtmlPage(changed("JMP", "J\x1bMP")), "");
}

TEST(OutputAgreement, CatchesHexAndListingThatDisagree) {
    // Without this the checks below could pass on anything.
    const std::string source = "        DB      1,2,3,4,5,6,7,8\r\n        NOP\r\n        END\r\n";
    MemoryRun run = assembleChecked(source);
    ASSERT_EQ(run.outcome.exitStatus, 0);
    std::string hex = run.hex();
    const std::size_t digit = hex.find("0102") + 1;  // the data byte 01 becomes 02, checksum kept valid
    hex[digit] = '2';
    hex[hex.find("\r\n") - 1] -= 1;
    EXPECT_NE(check::checkAssembledRun(source, 0, run.listing(), hex).find("HEX holds"), std::string::npos);
    std::string listing = run.listing();
    listing.erase(listing.find("     04 05"), 5);  // the continuation line no longer reads as one
    EXPECT_NE(check::checkAssembledRun(source, 0, listing, run.hex()).find("HEX holds"), std::string::npos);
    EXPECT_NE(check::checkShownText("a\x1b[2Jb", "console"), "");
}

TEST(BinaryJunk, NeverBreaksTheRun) {
    std::mt19937 random(8080);
    for (int round = 0; round < 60; ++round) {
        std::string junk(random() % 20000, '\0');
        // Half the rounds lean to the bytes that steer the reader and scanner.
        const std::string steering = "\r\n\t ,;:'$+-*/@\x1A\0HBDWS0123456789"s;
        for (char& c : junk)
            c = round % 2 == 0 ? static_cast<char>(random() % 256) : steering[random() % steering.size()];
        assembleChecked(junk);
    }
}

struct LineEndCase {
    std::string name;
    std::string source;
    int lines;  // as the missing END message counts them
};

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, SplitTheSourceAsTheReaderRulesSay) {
    const LineEndCase& c = GetParam();
    MemoryRun run = assembleChecked(c.source);
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_NE(run.listing().find(missingEndAt(c.lines)), std::string::npos) << run.listing();
    EXPECT_EQ(count(run.listing(), "****"), 1u) << run.listing();
}

const std::string kNop = "        NOP";

INSTANTIATE_TEST_SUITE_P(
    Odd, LineEnds,
    ::testing::Values(LineEndCase{"CrLf", kNop + "\r\n" + kNop + "\r\n", 2},
                      LineEndCase{"CrOnly", kNop + "\r" + kNop + "\r" + kNop + "\r", 3},
                      LineEndCase{"LfOnly", kNop + "\n" + kNop + "\n", 2},
                      LineEndCase{"LfThenCrIsTwoEnds", kNop + "\n\r" + kNop, 3},
                      LineEndCase{"CrThenCrLf", kNop + "\r\r\n" + kNop, 3},
                      LineEndCase{"CrLfThenLf", kNop + "\r\n\n" + kNop, 3},
                      LineEndCase{"NoLastLineEnd", kNop + "\r\n" + kNop, 2},
                      LineEndCase{"NulBetweenCrAndLf", kNop + "\r\0\n"s + kNop, 2},
                      LineEndCase{"NulOnlyLines", "\0\0\r\n\0\r\n"s + kNop, 3},
                      LineEndCase{"EndOfTextInLine1", kNop + "\x1A\r\n        END\r\n", 1},
                      LineEndCase{"EndOfTextAfterALineEnd", kNop + "\r\n\x1A        END\r\n", 1},
                      // The reader takes the file in large chunks: a line end
                      // split between two of them is still one.
                      LineEndCase{"CrLfAcrossA64KBoundary", ";" + std::string(65534, 'x') + "\r\n" + kNop, 2},
                      LineEndCase{"CrLfAcrossA64KBoundaryAndNuls",
                                  ";" + std::string(65533, 'x') + "\r" + std::string(70000, '\0') + "\n" + kNop, 2}),
    [](const auto& test) { return test.param.name; });

TEST(ByteValues, HighBytesInQuotesLabelsAndCommentsAreKept) {
    const std::string source =
        "        DB      '\x80\xFF\xE9'\r\n"
        "L\xE9\xB0:   JMP     L\xE9\xB0 ; \x80\x81\xFE\xFF\r\n"
        "        END\r\n";
    MemoryRun run = assembleChecked(source);
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.listing();
    EXPECT_EQ(hexData(run), "\x80\xFF\xE9\xC3\x03\x00"s);
}

TEST(ByteValues, ControlBytesReachTheConsoleOnlyAsGlyphs) {
    // Every control byte but the ones the reader acts on, in a label, an
    // operand and a comment of lines that are echoed for their errors.
    std::string controls;
    for (int c = 1; c < 0x20; ++c)
        if (c != '\r' && c != '\n' && c != '\t' && c != 0x1A) controls += static_cast<char>(c);
    controls += '\x7F';
    const std::string source = "X" + controls + ": MVI A,\x1B]2;owned\x07 ; " + controls + "\r\n" + "        FOO" +
                               controls + "\r\n" + "        JMP     \x1B[2J\r\n        END\r\n";
    MemoryRun run = assembleChecked(source);
    EXPECT_EQ(run.outcome.exitStatus, 1);
    // ESC shows as a left arrow, BEL as a bullet.
    EXPECT_NE(run.consoleText.text.find("\u2190]2;owned\u2022"), std::string::npos) << run.consoleText.text;
    EXPECT_NE(run.consoleText.text.find("\u2190[2J"), std::string::npos);
    EXPECT_NE(run.standardError.find("\u2190[2J"), std::string::npos) << run.standardError;
    // The files keep the bytes themselves.
    EXPECT_NE(run.listing().find("\x1B[2J"), std::string::npos);
}

TEST(FullSymbolTable, HoldsTwoHundredNinetyLabelsAndRefusesTheRest) {
    auto labels = [](int n) {
        std::string source;
        for (int i = 1; i <= n; ++i) {
            const std::string name = std::to_string(i);
            source.append("L").append(name).append(":   DW      L").append(name).append("\r\n");
        }
        return source + "        END\r\n";
    };
    MemoryRun full = assembleChecked(labels(290));
    EXPECT_EQ(full.outcome.exitStatus, 0) << full.listing();
    // L1 is at 0, so L290 at 2 * 289 = 0242H.
    EXPECT_EQ(hexData(full).substr(578, 2), "\x42\x02"s);

    MemoryRun over = assembleChecked(labels(291));
    EXPECT_EQ(over.outcome.exitStatus, 1);
    EXPECT_NE(over.listing().find("****Too many user labels in 291  below."), std::string::npos);

    MemoryRun far = assembleChecked(labels(5000));
    EXPECT_EQ(far.outcome.exitStatus, 1);
    EXPECT_NE(far.listing().find("****More than 10 errors encountered"), std::string::npos);
}

// Every operator with every kind of term, and every pair of operators, each
// in a run of its own so the error limit never cuts the list short.
TEST(Operands, EveryOperatorWithEveryTermAndEveryOperatorPair) {
    // clang-format off
    const std::vector<std::string> terms = {
        "0", "1", "255", "256", "65535", "65536", "-65536", "-65537", "99999999999999999999999999999999999999",
        "0FFFFH", "8000H", "7FFFFFFFH", "80000000H", "0FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFH",
        "1111111111111111111111111111111111111111111111111111111111111111111111B", "'A'", "'''", "$", "A", "SP", "L",
        "'AB'", "", "X"};
    // clang-format on
    const std::string operators = "+-*/@";
    auto assembleOperand = [](const std::string& operand) {
        for (const std::string user : {"DW", "DB", "DS", "ORG", "MVI     A,", "LXI     H,", "RST"}) {
            const std::string statement = user.back() == ',' ? user + operand : user + "      " + operand;
            assembleChecked("L       EQU     7\r\n        " + statement + "\r\n        NOP\r\n        END     " +
                            operand + "\r\n");
        }
    };
    for (const std::string& left : terms)
        for (char op : operators)
            for (const std::string& right : terms) assembleOperand(left + op + right);
    for (char first : operators)
        for (char second : operators) assembleOperand(std::string("12") + first + second + "5");
}

struct ValueCase {
    std::string operand;
    std::string bytes;  // what DW gives
    std::string error;  // "" for none
};

void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.operand; }

class FloatEdges : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FloatEdges, GiveAWordAndAtMostOneReport) {
    const ValueCase& c = GetParam();
    MemoryRun run = assembleChecked("        DW      " + c.operand + "\r\n        END\r\n");
    EXPECT_EQ(hexData(run), c.bytes);
    std::vector<std::string> errors;
    for (const pellux::CollectedDiagnostic& given : run.diagnostics.all) {
        EXPECT_EQ(given.physicalLine, 1u) << given.message;
        errors.push_back(given.message);
    }
    // The first error is the one of the value; a failed one brings those of DW.
    EXPECT_EQ(errors.empty() ? std::string() : errors.front(), c.error);
    EXPECT_EQ(run.outcome.exitStatus, c.error.empty() ? 0 : 1) << run.listing();
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatEdges,
    ::testing::Values(
        // 4294836225 is not a single: the nearest is 4294836224, FFFE0000H.
        ValueCase{"65535*65535", "\x00\x00"s, ""},
        ValueCase{"65535*65535/65535", "\x00\x00"s, "Unknown operand type [65535/65535]"},
        ValueCase{"1/0", "\x00\x00"s, "Division by zero"}, ValueCase{"0/0", "\x00\x00"s, "Division by zero"},
        ValueCase{"5@0", "\x00\x00"s, "Division by zero"}, ValueCase{"0*-1", "\x00\x00"s, ""},
        // A leading sign is an operator with nothing on its left.
        ValueCase{"-0", "\x00\x00"s, "Unknown operand type []"}, ValueCase{"0--0", "\x00\x00"s, ""},
        ValueCase{"7/2", "\x04\x00"s, ""}, ValueCase{"5/2", "\x02\x00"s, ""}, ValueCase{"7@2", "\xFF\xFF"s, ""},
        ValueCase{"65535+1", "\x00\x00"s, ""}, ValueCase{"0-1", "\xFF\xFF"s, ""}, ValueCase{"8000H", "\x00\x80"s, ""},
        ValueCase{"1/3", "\x00\x00"s, ""}, ValueCase{"-65537", "\x00\x00"s, "Unknown operand type []"},
        ValueCase{"0+-65537", "\xFF\xFF"s, "Operand more than 16-bits in length"}),
    [](const auto& test) {
        std::string name;
        for (char c : test.param.operand) {
            switch (c) {
            case '+': name += "Plus"; break;
            case '-': name += "Minus"; break;
            case '*': name += "Times"; break;
            case '/': name += "Over"; break;
            case '@': name += "Mod"; break;
            default: name += c;
            }
        }
        return name;
    });

TEST(Operands, DwWithHundredsOfOperandsKeepsThoseInsideColumn80) {
    std::string line = " DW ";
    for (int i = 0; i < 500; ++i) line += "1,";
    MemoryRun run = assembleChecked(line + "\r\n        END\r\n");
    EXPECT_NE(run.listing().find("****Source line truncated in 1  below."), std::string::npos);
    // Columns 5 to 80 hold 38 operands: 76 bytes, more than a line of old held.
    std::string words;
    for (int i = 0; i < 38; ++i) words += "\x01\x00"s;
    EXPECT_EQ(hexData(run), words);
}

TEST(Operands, AQuotedTextPastTheSemicolonYieldsAllItsBytes) {
    // A quote opened behind the semicolon is comment; one opened before it
    // runs to its closing quote, however far.
    const std::string text(600, 'q');
    MemoryRun run =
        assembleChecked("        DB      1 ;'" + text + "'\r\n        DB      ';" + text + "'\r\n        END\r\n");
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.listing();
    EXPECT_EQ(hexData(run), "\x01;" + text);
}

// Inputs the fuzzer found, kept as they were found.
TEST(FuzzFindings, EachRunsCleanly) {
    const fs::path dir = fs::path(PELLUX_TEST_DIR) / "fuzz_findings";
    std::size_t found = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        assembleChecked(source);
        ++found;
    }
    EXPECT_GT(found, 0u);
}

}  // namespace
