// The raw image, the CP/M program and the symbol file: an image that cannot
// be made is withheld with the lines in its way on standard error and
// status 1, the other outputs as without it; the symbol file's names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/run_options.h"
#include "output/symbol_file.h"
#include "run_in_memory.h"

namespace {

using pellux::testing::MemoryRun;
using Arguments = std::vector<std::string>;

// Source lines, each ended with CR LF.
std::string program(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// prog.asm assembled with the options, as the command line gives them,
// after an earlier run that left an image of each kind and a symbol file.
MemoryRun runWith(const std::string& source, Arguments options) {
    options.push_back("prog");
    const pellux::CommandLine command = pellux::parseCommandLine(options);
    EXPECT_EQ(command.action, pellux::CommandAction::Run);
    MemoryRun run;
    run.options = command.options;
    run.files.files = {{"prog.asm", source}, {"prog.bin", "old"}, {"prog.com", "old"}, {"prog.sym", "old"}};
    run.run({"prog"});
    return run;
}

bool askedFor(const Arguments& options, const std::string& option) {
    return std::find(options.begin(), options.end(), option) != options.end();
}

struct Refusal {
    std::string name;
    std::vector<std::string> lines;
    Arguments options;
    std::string standardError;
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class ImageRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ImageRefusal, WithholdsTheImageAndNamesTheLines) {
    const Refusal& c = GetParam();
    MemoryRun refused = runWith(program(c.lines), c.options);
    MemoryRun plain = runWith(program(c.lines), {});
    EXPECT_EQ(refused.outcome.exitStatus, 1);
    EXPECT_EQ(plain.outcome.exitStatus, 0);
    EXPECT_EQ(refused.standardError, c.standardError);
    // The image of an earlier run goes, the other stays when not asked for;
    // the listing and HEX file are those of a run without the options.
    for (const std::string image : {"bin", "com"}) {
        const bool asked = askedFor(c.options, "--" + image);
        EXPECT_EQ(refused.files.files.count("prog." + image), asked ? 0u : 1u) << image;
    }
    EXPECT_EQ(refused.files.files["prog.lst"], plain.files.files["prog.lst"]);
    EXPECT_EQ(refused.files.files["prog.hex"], plain.files.files["prog.hex"]);
}

// ORG 100H and a byte there, then twelve times again.
std::vector<std::string> twelveOverlaps() {
    std::vector<std::string> lines(27, "        ORG     100H");
    for (std::size_t i = 1; i < 26; i += 2) lines[i] = "        DB      1";
    lines.back() = "        END";
    return lines;
}

std::string overlapErrors(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "prog.asm:" + std::to_string(4 + 2 * i) + ": error: prog.bin: two bytes at 0100H (line " +
                std::to_string(2 + 2 * i) + " put one there first)\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Images, ImageRefusal,
    ::testing::Values(
        Refusal{"OrgBackOverCode",
                {"        ORG     100H", "START:  LXI     H,0", "        ORG     102H", "        DB      7",
                 "        END     START"},
                {"--bin"},
                "prog.asm:4: error: prog.bin: two bytes at 0102H (line 2 put one there first)\n"
                "pellux: prog.bin: not written\n"},
        Refusal{"ByteBelowTheCpmProgram",
                {"        ORG     0FFH", "        DB      1,2", "        END"},
                {"--com"},
                "prog.asm:2: error: prog.com: a byte at 00FFH, below 0100H, where a CP/M program starts\n"
                "pellux: prog.com: not written\n"},
        // 2049 bytes from 0F800H: the last one wraps round to 0000H.
        Refusal{"TooBigForTheRom",
                {"        ORG     0F800H", "        DS      2047", "        DB      1,2", "        END"},
                {"--bin", "--bin-start=0F800H"},
                "prog.asm:3: error: prog.bin: a byte at 0000H, outside the image from 0F800H to 0FFFFH\n"
                "pellux: prog.bin: not written\n"},
        Refusal{"PastTheImageSize",
                {"        ORG     0", "        DB      1", "        ORG     10H", "        DB      2,3", "        END"},
                {"--bin", "--bin-size=16"},
                "prog.asm:4: error: prog.bin: a byte at 0010H, outside the image from 0000H to 000FH\n"
                "pellux: prog.bin: not written\n"},
        Refusal{"BelowTheStart",
                {"        ORG     0F000H", "        NOP", "        ORG     0F800H", "        NOP", "        END"},
                {"--bin", "--bin-start=0F800H", "--bin-size=2K"},
                "prog.asm:2: error: prog.bin: a byte at 0F000H, outside the image from 0F800H to 0FFFFH\n"
                "pellux: prog.bin: not written\n"},
        // Both images have the problems of their own, in line order.
        Refusal{"BothImages",
                {"        ORG     0", "        DB      1", "        ORG     100H", "        DB      2",
                 "        ORG     100H", "        DB      3", "        END"},
                {"--bin", "--com"},
                "prog.asm:6: error: prog.bin: two bytes at 0100H (line 4 put one there first)\n"
                "pellux: prog.bin: not written\n"
                "prog.asm:2: error: prog.com: a byte at 0000H, below 0100H, where a CP/M program starts\n"
                "prog.asm:6: error: prog.com: two bytes at 0100H (line 4 put one there first)\n"
                "pellux: prog.com: not written\n"},
        // Ten lines are named, the rest counted.
        Refusal{"ManyOverlaps",
                twelveOverlaps(),
                {"--bin"},
                overlapErrors(10) + "pellux: prog.bin: 2 more errors like these\npellux: prog.bin: not written\n"}),
    [](const auto& test) { return test.param.name; });

// One image withheld, the other and the symbol file written.
TEST(ImageRefusal, LeavesTheOtherOutputs) {
    MemoryRun run = runWith(program({"START:  NOP", "        END"}), {"--bin", "--com", "--sym"});
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_EQ(run.files.files.count("prog.com"), 0u);
    EXPECT_EQ(run.files.files["prog.bin"], std::string(1, '\0'));
    EXPECT_EQ(run.files.files["prog.sym"], "START EQU 0000H\r\n");
}

struct Layout {
    std::string name;
    std::vector<std::string> lines;
    Arguments options;
    std::string bin;
    // Where --com is asked for.
    std::string com;
};

void PrintTo(const Layout& c, std::ostream* out) { *out << c.name; }

class ImageLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(ImageLayout, GivesTheBytesWithTheGapsFilled) {
    const Layout& c = GetParam();
    MemoryRun run = runWith(program(c.lines), c.options);
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(run.files.files["prog.bin"], c.bin);
    if (askedFor(c.options, "--com")) {
        EXPECT_EQ(run.files.files["prog.com"], c.com);
    }
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Images, ImageLayout,
    ::testing::Values(
        Layout{"NoBytes", {"        ORG     100H", "        DS      10", "        END"}, {"--bin", "--com"}, "", ""},
        Layout{"NoBytesInARom",
               {"        END"},
               {"--bin", "--com", "--bin-size=4", "--bin-fill=0FFH"},
               "\xFF\xFF\xFF\xFF",
               ""},
        // DS leaves a gap; the CP/M program starts at 0100H whatever the
        // lowest address.
        Layout{"Gaps",
               {"        ORG     102H", "        DB      1", "        DS      2", "        DB      2", "        END"},
               {"--bin", "--com", "--bin-fill=0E5H"},
               "\x01\xE5\xE5\x02",
               "\xE5\xE5\x01\xE5\xE5\x02"},
        Layout{"RomFromItsStart",
               {"        ORG     0FFFEH", "        DB      1", "        END"},
               {"--bin", "--bin-start=0FFFCH"},
               "\0\0\x01"s,
               ""},
        // A program that wraps round 0FFFFH to 0000H without a start or a
        // size: the image runs from 0000H.
        Layout{"WrapsRound",
               {"        ORG     0FFFFH", "        DB      1,2", "        END"},
               {"--bin"},
               "\x02" + std::string(0xFFFE, '\0') + "\x01",
               ""}),
    [](const auto& test) { return test.param.name; });

struct NameCase {
    std::string name;
    bool readable;
};

class SymbolName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SymbolName, ReadsAsALabelOrNot) { EXPECT_EQ(pellux::readableSymbolName(GetParam().name), GetParam().readable); }

INSTANTIATE_TEST_SUITE_P(Symbols, SymbolName,
                         ::testing::Values(NameCase{"START", true}, NameCase{"?TMP", true}, NameCase{"@1", true},
                                           NameCase{"_X$Y", true}, NameCase{"Z80", true}, NameCase{"A0?@_$", true},
                                           NameCase{"", false}, NameCase{"$CREF", false}, NameCase{"A.B", false},
                                           NameCase{"X-1", false}, NameCase{"\xC9X", false}, NameCase{"1ST", false},
                                           NameCase{"A", false}, NameCase{"SP", false}, NameCase{"PSW", false},
                                           NameCase{"AB", true}, NameCase{"SPX", true}),
                         [](const auto& test) { return "case" + std::to_string(test.index); });

// Every label in full, a name defined twice on both its lines, a value of
// 8000H and above read as negative still written as the address.
TEST(SymbolFile, OneLinePerLabelInEitherOrder) {
    const std::string source =
        program({"$CREF   EQU     0", "        ORG     0F800H", "VERYLONGLABELNAME:  NOP", "B.2     EQU     0",
                 "TWICE   EQU     1", "TWICE   EQU     2", "ALPHA:  NOP", "        END"});
    MemoryRun byName = runWith(source, {"--sym"});
    EXPECT_EQ(byName.files.files["prog.sym"],
              "; $CREF EQU 0000H\r\n"
              "ALPHA EQU 0F801H\r\n"
              "; B.2 EQU 0000H\r\n"
              "TWICE EQU 0001H\r\n"
              "TWICE EQU 0002H\r\n"
              "VERYLONGLABELNAME EQU 0F800H\r\n");
    MemoryRun byAddress = runWith(source, {"--sym=by-address", "--sym-colons"});
    EXPECT_EQ(byAddress.files.files["prog.sym"],
              "; $CREF: EQU 0000H\r\n"
              "; B.2: EQU 0000H\r\n"
              "TWICE: EQU 0001H\r\n"
              "TWICE: EQU 0002H\r\n"
              "VERYLONGLABELNAME: EQU 0F800H\r\n"
              "ALPHA: EQU 0F801H\r\n");
}

TEST(SymbolFile, OfAProgramWithoutLabelsIsEmpty) {
    MemoryRun run = runWith(program({"        NOP", "        END"}), {"--sym"});
    EXPECT_EQ(run.outcome.exitStatus, 0);
    EXPECT_EQ(run.files.files["prog.sym"], "");
}

// An output of the run may not be the source.
TEST(ExtraOutputs, ThatWouldBeTheSourceAreRefused) {
    for (const std::string extension : {"bin", "com", "sym"}) {
        MemoryRun run;
        const pellux::CommandLine command = pellux::parseCommandLine(Arguments{"--bin", "--com", "--sym"});
        run.options = command.options;
        run.files.files["prog." + extension] = program({"        END"});
        run.run({"prog." + extension});
        EXPECT_EQ(run.outcome.exitStatus, 2) << extension;
        EXPECT_EQ(run.standardError,
                  "pellux: prog." + extension + ": cannot create: it is the source file prog." + extension + "\n");
        EXPECT_EQ(run.files.files.size(), 1u) << extension;
    }
}

}  // namespace
