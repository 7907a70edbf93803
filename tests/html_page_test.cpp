// The HTML page beyond its golden file: the memory map puts each byte where
// the HEX records put it, every source byte becomes text and never markup,
// every link has its anchor however pass 2 ends, and the page takes its
// name only once it is complete.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "lines_to.h"
#include "files/environment_error.h"
#include "files/memory_files.h"
#include "files/posix_files.h"
#include "files/spool.h"
#include "hardening_child.h"
#include "output/html_map.h"
#include "output/html_page.h"
#include "output/html_text.h"
#include "output/memory_map.h"
#include "output/packed_lines.h"
#include "output_agreement.h"
#include "run_in_memory.h"

namespace pellux {
void PrintTo(const MemoryRange& r, std::ostream* out) {
    *out << std::hex << r.first << "-" << r.last << ":" << static_cast<int>(r.use);
}
}  // namespace pellux

namespace {

using pellux::MemoryMap;
using pellux::MemoryRange;
using pellux::MemoryUse;
using pellux::testing::MemoryRun;

// The map of a run, fed with the lines of pass 2 as the page is.
struct MappedRun {
    MemoryRun run;
    MemoryMap map;

    explicit MappedRun(const std::string& source) {
        run.files.files["prog.asm"] = source;
        pellux::BatchConsole console(run.consoleText, nullptr);
        pellux::testing::LinesTo errorLines{[](const std::string&) {}};
        pellux::Platform platform{console, run.files, errorLines, pellux::testing::fixedListingTime};
        pellux::AssemblyState state(platform);
        run.outcome = pellux::runAssembler({"prog"}, state, [this](const pellux::AssemblyState& s) {
            if (s.run.pass == 2)
                map.takeLine(pellux::finishedLine(s.line, s.run.locationCounter, s.run.lineNumber, s.run.physicalLine));
        });
    }
};

// How many data bytes the HEX records put at each address.
std::map<unsigned, int> bytesOfHexRecords(const std::string& hex) {
    std::vector<pellux::agreement::HexRecord> records;
    EXPECT_EQ(pellux::agreement::parseHex(hex, records), "");
    std::map<unsigned, int> counts;
    for (const auto& record : records)
        for (std::size_t i = 0; i < record.data.size(); ++i) ++counts[(record.address + i) % 0x10000];
    return counts;
}

TEST(HtmlMemoryMap, PutsEveryByteWhereTheHexRecordsPutIt) {
    const char* const sources[] = {
        // An ORG back over code: the bytes written twice.
        " ORG 100H\r\n LXI SP,0\r\n MVI A,5\r\n ORG 101H\r\n NOP\r\n NOP\r\n NOP\r\n NOP\r\n END\r\n",
        // Records of 16 bytes, a DS between, a DB of 40 bytes.
        (" ORG 200H\r\n DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n DS 3\r\n"
         " DB 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn'\r\n END\r\n"),
        // Records that run past FFFFH wrap to 0000.
        " ORG 0FFF8H\r\n DB 1,2,3,4,5,6,7,8,9,10,11,12\r\n END\r\n",
        // A fractional origin: each record's address is rounded, ties to even.
        " ORG 7/2\r\n DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18\r\n ORG 21/2\r\n NOP\r\n END\r\n",
        // An EQU and a label-only line move no record; a source ended early.
        "X EQU 1234H\r\nLBL:\r\n NOP\r\n ORG 10H\r\n JMP LBL\r\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        MappedRun mapped(source);
        const std::map<unsigned, int> expected = bytesOfHexRecords(mapped.run.hex());
        ASSERT_FALSE(expected.empty());
        for (unsigned address = 0; address < MemoryMap::kSize; ++address) {
            const auto it = expected.find(address);
            const int count = it == expected.end() ? 0 : it->second;
            const MemoryUse use = mapped.map.useOf(address);
            ASSERT_EQ(use == MemoryUse::WrittenTwice, count >= 2) << "address " << address;
            ASSERT_EQ(use == MemoryUse::Bytes, count == 1) << "address " << address;
        }
    }
}

TEST(HtmlMemoryMap, DsReservesTheListedBlockAndBytesOverItWin) {
    MappedRun mapped(
        " ORG 100H\r\n NOP\r\n DS 10H\r\n NOP\r\n"      // 0100 code, 0101-0110 reserved, 0111 code
        " ORG 200H\r\n DS 4\r\n ORG 201H\r\n DB 7\r\n"  // reserved with a byte inside
        " ORG 0FFF8H\r\n DS 10H\r\n"                    // wraps to 0000-0007
        " DS 0\r\n DS 0-1\r\n END\r\n");                // reserve nothing
    const std::vector<MemoryRange> expected = {
        {0x0000, 0x0007, MemoryUse::Reserved}, {0x0100, 0x0100, MemoryUse::Bytes},
        {0x0101, 0x0110, MemoryUse::Reserved}, {0x0111, 0x0111, MemoryUse::Bytes},
        {0x0200, 0x0200, MemoryUse::Reserved}, {0x0201, 0x0201, MemoryUse::Bytes},
        {0x0202, 0x0203, MemoryUse::Reserved}, {0xFFF8, 0xFFFF, MemoryUse::Reserved},
    };
    EXPECT_EQ(mapped.map.ranges(), expected);
}

TEST(HtmlMemoryMap, AReservationOfMoreThan64KbFillsTheMapOnce) {
    MappedRun mapped(" ORG 10H\r\n DS 100000\r\n END\r\n");
    const std::vector<MemoryRange> expected = {{0x0000, 0xFFFF, MemoryUse::Reserved}};
    EXPECT_EQ(mapped.map.ranges(), expected);
}

TEST(PackedLines, GivesBackEveryLineInOrderEachRepeatOnceAndSmallStepsInAByte) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::vector<std::int64_t> added;
        std::vector<std::int64_t> kept;
        std::size_t bytes;  // 0: not checked
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{0}, {0}, 1},  // a first line 0 is kept, though it equals the start
        {{1, 1, 1, 2, 3, 3}, {1, 2, 3}, 3},
        {{5, 3, 5, 3}, {5, 3, 5, 3}, 4},  // steps back as well
        {{63, 64, 127, 8255}, {63, 64, 127, 8255}, 1 + 1 + 1 + 2},
        {{kMax, kMin, kMax, 0, -1}, {kMax, kMin, kMax, 0, -1}, 0},  // steps that wrap
    };
    for (const Case& c : cases) {
        pellux::PackedLines lines;
        for (const std::int64_t line : c.added) lines.add(line);
        std::vector<std::int64_t> back;
        lines.forEach([&back](std::int64_t line) { back.push_back(line); });
        EXPECT_EQ(back, c.kept);
        EXPECT_EQ(lines.empty(), c.kept.empty());
        if (c.bytes != 0) {
            EXPECT_EQ(lines.byteCount(), c.bytes);
        }
    }
    // A label used on every line of a long source: a byte a use.
    pellux::PackedLines every;
    for (std::int64_t line = 1; line <= 100000; ++line) every.add(line);
    EXPECT_EQ(every.byteCount(), 100000u);
}

TEST(HtmlText, EveryByteIsItsGlyphAndNeverMarkup) {
    const std::pair<std::string, std::string> cases[] = {
        {"<script>", "&lt;script&gt;"},
        {"a&b", "a&amp;b"},
        {"\"'", "&quot;&#39;"},
        {std::string(1, '\0'), " "},
        {"\x01", "\u263A"},
        {"\x1B[31m", "\u2190[31m"},
        {"\x7F", "\u2302"},
        {"\xB0", "\u2591"},
        {"\xFF", "\u00A0"},
        {"\r\n\t", "\u266A\u25D9\u25CB"},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(pellux::htmlText(bytes), shown) << bytes;
    for (int b = 0; b < 256; ++b) {
        const std::string shown = pellux::htmlText(std::string(1, static_cast<char>(b)));
        for (const char c : shown) {
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '"' || c == '\'')
                << "byte " << b << " gives " << shown;
        }
        if (shown.find('&') != std::string::npos) {
            EXPECT_EQ(shown.back(), ';') << "byte " << b;
        }
    }
}

// Every href="#..." of the page has an element with that id, each id once.
std::string brokenLinks(const std::string& page) {
    std::multiset<std::string> ids;
    const std::regex id(" id=\"([^\"]*)\""), href(" href=\"#([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), id); it != std::sregex_iterator(); ++it)
        ids.insert((*it)[1]);
    std::string broken;
    for (const std::string& name : ids)
        if (ids.count(name) > 1) broken += "id " + name + " twice; ";
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator(); ++it)
        if (!ids.count((*it)[1])) broken += "#" + std::string((*it)[1]) + " leads nowhere; ";
    return broken;
}

TEST(HtmlPage, EveryLinkHasItsAnchorHoweverPassTwoEnds) {
    std::string twelveErrors;
    for (int i = 1; i <= 12; ++i) twelveErrors += "        JMP     U" + std::to_string(i) + "\r\n";
    const std::string limit = "START:  JMP     FAR\r\n" + twelveErrors +
                              "        DW      FAR,START\r\nFAR:    JMP     START\r\n        END\r\n";
    const std::string sources[] = {
        limit,                                                             // stopped at the error limit before FAR
        "L1: JMP L2\r\nL2: JMP L1\r\n",                                    // no END
        " TITLE X\r\n EJECT\r\nA1: DW A1\r\n TITLE Y\r\n END\r\n",         // lines that take no number
        "$CREF JMP $CREF\r\n END\r\n",                                     // with the cross-reference file
        "\"Q\": DB 0\r\n<B>: DB 0\r\n JMP \"Q\"\r\n JMP <B>\r\n END\r\n",  // labels of markup
        // Labels on a TITLE line share the number of the next line, also
        // beyond the line where the pass stopped.
        "T1 TITLE A\r\nT2: JMP T1\r\n" + twelveErrors + "T3 TITLE B\r\nT4: JMP T3\r\n END\r\n",
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        MemoryRun run;
        run.options.htmlListing = true;
        run.files.files["prog.asm"] = source;
        run.run({"prog"});
        ASSERT_TRUE(run.files.files.count("prog.html"));
        EXPECT_EQ(brokenLinks(run.page()), "");
        EXPECT_EQ(run.page().find("<script"), std::string::npos);
        EXPECT_EQ(run.page().find("<B>"), std::string::npos);
    }
}

// The used range, enlarged: the narrowest rows (16 to 128 bytes) that hold
// it in a square of cells, each range at its place in them; none where the
// whole map shows it well enough.
TEST(HtmlMemoryMap, TheUsedRangeIsShownEnlargedInTheNarrowestRowsThatHoldIt) {
    using pellux::AddressLabel;
    const std::vector<AddressLabel> labels = {{0x0105, "START"}};
    struct Case {
        const char* name;
        std::vector<MemoryRange> ranges;
        std::string title;  // empty: no enlarged map
        std::vector<std::string> rects;
    };
    const Case cases[] = {
        {"nothing used", {}, "", {}},
        {"across a row of 16 bytes",
         {{0x0105, 0x0112, MemoryUse::Bytes}},
         "Memory map of the used range 0100\u2013011F, enlarged, in rows of 16 bytes",
         {"<rect x=\"204\" y=\"18\" width=\"352\" height=\"32\"/><rect x=\"44\" y=\"50\" width=\"96\" "
          "height=\"32\"/>"}},
        {"full rows between parts of rows",
         {{0x0100, 0x0100, MemoryUse::Bytes}, {0x0101, 0x0340, MemoryUse::Reserved}},
         "Memory map of the used range 0100\u2013035F, enlarged, in rows of 32 bytes",
         {"<rect x=\"44\" y=\"18\" width=\"16\" height=\"16\"/>",
          "<rect x=\"60\" y=\"18\" width=\"496\" height=\"16\"/><rect x=\"44\" y=\"34\" width=\"512\" "
          "height=\"272\"/><rect x=\"44\" y=\"306\" width=\"16\" height=\"16\"/>"}},
        {"16 KB in rows of 128 bytes",
         {{0xC000, 0xC000, MemoryUse::Bytes}, {0xFFFF, 0xFFFF, MemoryUse::WrittenTwice}},
         "Memory map of the used range C000\u2013FFFF, enlarged, in rows of 128 bytes",
         {"<rect x=\"44\" y=\"18\" width=\"4\" height=\"4\"/>",
          "<rect x=\"552\" y=\"526\" width=\"4\" height=\"4\"/>"}},
        {"more than 16 KB", {{0x0000, 0x0000, MemoryUse::Bytes}, {0x4000, 0x4000, MemoryUse::Bytes}}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string used = pellux::usedRangeMapSvg(c.ranges, labels);
        if (c.title.empty()) {
            EXPECT_EQ(used, "");
            continue;
        }
        EXPECT_NE(used.find("<title id=\"used-map-title\">" + c.title + "</title>"), std::string::npos) << used;
        // Each range as the whole map draws it: its colour, its title, then its cells.
        const std::string whole = pellux::memoryMapSvg(c.ranges, labels);
        const std::regex range("<g fill=\"(#[0-9a-f]+)\"><title>([^<]*)</title><rect");
        std::vector<std::string> inWhole, inUsed;
        for (auto it = std::sregex_iterator(whole.begin(), whole.end(), range); it != std::sregex_iterator(); ++it)
            inWhole.push_back((*it)[0]);
        for (auto it = std::sregex_iterator(used.begin(), used.end(), range); it != std::sregex_iterator(); ++it)
            inUsed.push_back((*it)[0]);
        EXPECT_EQ(inUsed, inWhole);
        for (const std::string& rects : c.rects)
            EXPECT_NE(used.find("</title>" + rects + "<"), std::string::npos) << rects;
    }
}

// The page shows the enlarged map beside the whole one when the program is
// small, and only the whole one when it spreads over the 64 KB.
TEST(HtmlPage, ASmallProgramGetsItsUsedRangeEnlarged) {
    const std::pair<std::string, bool> cases[] = {
        {" ORG 100H\r\nSTART: JMP START\r\n END\r\n", true},
        {" ORG 100H\r\n NOP\r\n ORG 0F000H\r\n NOP\r\n END\r\n", false},
    };
    for (const auto& [source, enlarged] : cases) {
        SCOPED_TRACE(source);
        MemoryRun run;
        run.options.htmlListing = true;
        run.files.files["prog.asm"] = source;
        run.run({"prog"});
        const std::string& page = run.page();
        const std::size_t figure = page.find("<figure id=\"map\">"), end = page.find("</figure>");
        ASSERT_NE(figure, std::string::npos);
        const std::string maps = page.substr(figure, end - figure);
        EXPECT_NE(maps.find("aria-labelledby=\"map-title\""), std::string::npos);
        EXPECT_EQ(maps.find("aria-labelledby=\"used-map-title\"") != std::string::npos, enlarged);
        EXPECT_EQ(brokenLinks(page), "");
    }
}

TEST(HtmlPage, AUseOfALabelOnALineThePassDidNotReachLeadsToItsDefinition) {
    std::string source = "        JMP     FAR\r\n";
    for (int i = 1; i <= 12; ++i) source += "        JMP     U" + std::to_string(i) + "\r\n";
    source += "FAR:    NOP\r\n        END\r\n";
    MemoryRun run;
    run.options.htmlListing = true;
    run.files.files["prog.asm"] = source;
    run.run({"prog"});
    EXPECT_NE(run.page().find("JMP     <a href=\"#L14\">FAR</a>"), std::string::npos);
    EXPECT_NE(run.page().find("<li id=\"L14\">line 14: FAR 0027</li>"), std::string::npos);
}

TEST(HtmlPage, TheSymbolTableListsEveryUseOfALabelOnceInLineOrder) {
    // Enough uses that their links go out in several pieces.
    std::string source = "X: NOP\r\n";
    std::string expected = "<tr id=\"S11\"><td><a href=\"#L1\">X</a></td><td>0000</td><td>1</td><td>";
    for (int line = 2; line <= 400; ++line) {
        source += line % 3 == 0 ? " DW X,X\r\n" : " JMP X\r\n";
        if (line != 2) expected += ' ';
        expected += "<a href=\"#L" + std::to_string(line) + "\">" + std::to_string(line) + "</a>";
    }
    source += " END\r\n";
    MemoryRun run;
    run.options.htmlListing = true;
    run.files.files["prog.asm"] = source;
    run.run({"prog"});
    EXPECT_NE(run.page().find(expected + "</td></tr>\r\n"), std::string::npos) << run.page();
}

TEST(HtmlPage, ALabelOfATitleLineLeadsToTheLineAfterIt) {
    MemoryRun run;
    run.options.htmlListing = true;
    run.files.files["prog.asm"] = " NOP\r\nT1 TITLE A\r\nT2: JMP T1\r\n END\r\n";
    run.run({"prog"});
    EXPECT_NE(run.page().find("<span id=\"L2\">0001 C3 01 00    2  <a class=\"d\" href=\"#S12\">T2</a>: JMP <a "
                              "href=\"#L2\">T1</a></span>"),
              std::string::npos)
        << run.page();
}

// Stops the run from the observer, as Esc or a signal would, at a line of
// pass 2.
struct StopAt {
    int line;
    void operator()(const pellux::AssemblyState& state) const {
        if (state.run.pass == 2 && state.run.lineNumber == line) throw pellux::RunStopped{130, 0};
    }
};

TEST(HtmlPage, AStoppedRunLeavesNoPageAndNoScratchFileLikeNoHexFile) {
    MemoryRun run;
    run.files.files["prog.asm"] = " NOP\r\n NOP\r\n NOP\r\n END\r\n";
    run.files.files["prog.html"] = "the page of the last run";
    pellux::BatchConsole console(run.consoleText, nullptr);
    pellux::testing::LinesTo errorLines{[](const std::string&) {}};
    pellux::Platform platform{console, run.files, errorLines, pellux::testing::fixedListingTime};
    pellux::RunOptions options;
    options.htmlListing = true;
    pellux::AssemblyState state(platform, options);
    EXPECT_EQ(pellux::runAssembler({"prog"}, state, StopAt{2}).exitStatus, 130);
    std::set<std::string> names;
    for (const auto& [name, text] : run.files.files) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"prog.asm", "prog.lst"}));
}

TEST(HtmlPage, WithoutTheOptionNoOtherFileIsMade) {
    MemoryRun run = MemoryRun::assemble("$CREF NOP\r\n END\r\n");
    std::set<std::string> names;
    for (const auto& [name, text] : run.files.files) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"prog.asm", "prog.lst", "prog.hex", "prog.crf"}));
    EXPECT_EQ(run.files.scratchFiles, 0u);
}

TEST(HtmlPage, GoesWhereTheOtherOutputsGoAndIsNamedOnlyWhenTheConsoleNamesThem) {
    MemoryRun run;
    run.options.htmlListing = true;
    run.options.quiet = true;
    run.options.outputDirectory = "out";
    run.files.files["prog.asm"] = " NOP\r\n END\r\n";
    run.run({"prog"});
    EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(run.files.files.count("out/prog.html"));
    EXPECT_TRUE(run.files.files.count("out/prog.hex"));
    EXPECT_EQ(run.consoleText.text.find("HTML"), std::string::npos);
}

TEST(HtmlPage, WithTheWarningsOnListsThemAtTheTopUnderTheListingsNumbers) {
    MemoryRun run;
    run.options.htmlListing = true;
    run.options.warnings = true;
    // Line 2 of the file, a TITLE, takes no number; the page numbers the
    // MVI line 2 and the END line 4, as the listing does.
    run.files.files["prog.asm"] = " ORG 100H\r\n TITLE T\r\n MVI A,1\r\nX1: JMP X1\r\n END\r\n NOP\r\n";
    run.run({"prog"});
    ASSERT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    const std::string& page = run.page();
    EXPECT_NE(run.standardError.find("prog.asm:5: warning: "), std::string::npos) << run.standardError;
    EXPECT_NE(page.find("<p id=\"warnings\"> 2 Warning(s).</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<li><a href=\"#L2\">line 2</a>: the subtitle"), std::string::npos) << page;
    EXPECT_NE(page.find("<li><a href=\"#L4\">line 4</a> (file line 5): the lines after END"), std::string::npos)
        << page;
    EXPECT_EQ(brokenLinks(page), "");
    // Without the warnings the page has no such list.
    MemoryRun plain;
    plain.options.htmlListing = true;
    plain.files.files["prog.asm"] = run.files.files["prog.asm"];
    plain.run({"prog"});
    EXPECT_EQ(plain.page().find("Warning(s)"), std::string::npos);
}

TEST(HtmlPage, AWarningNamesAndLinksTheListingsLinesAndTheFilesWhereTheyDiffer) {
    MemoryRun run;
    run.options.htmlListing = true;
    run.options.warnings = true;
    // File lines 1 and 2 take no number: the NOP of file line 6 is listing
    // line 4, and the bytes it goes over are those of listing line 1.
    run.files.files["prog.asm"] = " TITLE X\r\n EJECT\r\nQ: NOP\r\n NOP\r\n ORG 0\r\n NOP\r\n END\r\n";
    run.run({"prog"});
    ASSERT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    const std::string& page = run.page();
    EXPECT_NE(page.find("<li><a href=\"#L4\">line 4</a> (file line 6): bytes at 0000H go over bytes that "
                        "<a href=\"#L1\">line 1</a> (file line 3) produced there: "),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<span id=\"L1\">0000 00          1  "), std::string::npos) << page;
    EXPECT_NE(page.find("<span id=\"L4\">0000 00          4   NOP</span>"), std::string::npos) << page;
    EXPECT_EQ(brokenLinks(page), "");
    // Standard error keeps the file's lines, as an editor wants them.
    EXPECT_NE(run.standardError.find("prog.asm:6: warning: bytes at 0000H go over bytes that line 3 produced there"),
              std::string::npos)
        << run.standardError;
    // Where the two numberings agree the page says each number once.
    MemoryRun plain;
    plain.options.htmlListing = true;
    plain.options.warnings = true;
    plain.files.files["prog.asm"] = "Q: NOP\r\n ORG 0\r\n NOP\r\n END\r\n";
    plain.run({"prog"});
    EXPECT_NE(plain.page().find("<li><a href=\"#L3\">line 3</a>: bytes at 0000H go over bytes that "
                                "<a href=\"#L1\">line 1</a> produced there: "),
              std::string::npos)
        << plain.page();
}

TEST(HtmlPage, ThePageIsNeverWrittenOverTheSource) {
    MemoryRun run;
    run.options.htmlListing = true;
    run.files.files["prog.html"] = " NOP\r\n END\r\n";
    run.run({"prog.html"});
    EXPECT_EQ(run.outcome.exitStatus, 2);
    EXPECT_EQ(run.standardError, "pellux: prog.html: cannot create: it is the source file prog.html\n");
    EXPECT_EQ(run.files.files["prog.html"], " NOP\r\n END\r\n");
    EXPECT_EQ(run.files.files.size(), 1u);
}

TEST(HtmlPage, TakesTheCaseOfTheOtherOutputNames) {
    MemoryRun run;
    run.options.htmlListing = true;
    run.files.files["PROG.ASM"] = " NOP\r\n END\r\n";
    run.run({"PROG"});
    EXPECT_TRUE(run.files.files.count("PROG.HTML"));
    EXPECT_TRUE(run.files.files.count("PROG.LST"));
    // In the column of the other names.
    EXPECT_NE(run.consoleText.text.find("(if selected)\n           Name of the HTML listing is *PROG.HTML*\n"),
              std::string::npos)
        << run.consoleText.text;
}

namespace fs = std::filesystem;
using pellux::testing::Child;
using pellux::testing::ScratchDir;

// The names in a directory.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(HtmlPageOnDisk, APageThatCannotBeMadeIsReportedBeforePassTwoAndLeavesNoOtherFile) {
    ScratchDir dir;
    pellux::testing::writeWholeFile(dir / "prog.asm", " NOP\r\n END\r\n");
    fs::create_directory(dir / "prog.html");
    Child child({dir.path(), {"--html", "prog"}});
    EXPECT_EQ(child.exitStatus(), 2);
    EXPECT_EQ(child.standardError(), "pellux: prog.html: cannot create: Is a directory\n");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.lst", "prog.html"}));
    EXPECT_TRUE(fs::is_empty(dir / "prog.html"));
}

TEST(HtmlPageOnDisk, ReplacesTheLastPageWhole) {
    ScratchDir dir;
    pellux::testing::writeWholeFile(dir / "prog.asm", "X1: JMP X1\r\n END\r\n");
    pellux::testing::writeWholeFile(dir / "prog.html", "old");
    fs::create_hard_link(dir / "prog.html", dir / "kept.html");
    Child child({dir.path(), {"--html", "prog"}});
    EXPECT_EQ(child.exitStatus(), 0) << child.standardError();
    const std::string page = pellux::testing::readWholeFile(dir / "prog.html");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n", 0), 0u);
    EXPECT_NE(page.find("</html>\r\n"), std::string::npos);
    // A new file took the name: the other name of the old one keeps it.
    EXPECT_EQ(pellux::testing::readWholeFile(dir / "kept.html"), "old");
    EXPECT_EQ(namesIn(dir.path()),
              (std::set<std::string>{"prog.asm", "prog.lst", "prog.hex", "prog.html", "kept.html"}));
}

}  // namespace

namespace {

TEST(Spool, KeepsWhatIsWrittenInMemoryThenInATemporaryFileItRemoves) {
    for (const std::size_t limit : {std::size_t{1} << 20, std::size_t{10}}) {
        SCOPED_TRACE(limit);
        pellux::MemoryFileSystem files;
        std::string back;
        {
            pellux::SpoolSink spool(files, "dir/prog.html", limit);
            spool.write("first line\r\n", 12);
            spool.write("second\r\n", 8);
            spool.write("", 0);
            spool.close();
            EXPECT_EQ(files.files.size(), limit < 20 ? 1u : 0u);
            spool.readBack([&back](std::string_view piece) { back += piece; });
        }
        EXPECT_EQ(back, "first line\r\nsecond\r\n");
        EXPECT_TRUE(files.files.empty());
    }
}

// The scratch files that this process holds open, by the names they had.
std::vector<std::string> openScratchFiles(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        const std::string target = fs::read_symlink(fd.path(), failed).string();
        if (!failed && target.rfind(prefix, 0) == 0) names.push_back(target);
    }
    return names;
}

// On disk the scratch file lies beside the page's name, not the file that
// a link reaches (/dev/null), and has no name once it is open, so that not
// even SIGKILL leaves it behind.
TEST(Spool, OnDiskSpillsBesideTheNameIntoAFileWithoutAName) {
    ScratchDir dir;
    fs::create_symlink("/dev/null", dir / "prog.html");
    pellux::PosixFileSystem files;
    const std::string name = (dir / "prog.html").string();
    pellux::SpoolSink spool(files, name, 0);
    spool.write("first line\r\n", 12);
    spool.write("second\r\n", 8);
    spool.close();
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"prog.html"});
    const std::vector<std::string> held = openScratchFiles((dir / ".prog.html.").string());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].size(), name.size() + 8 + std::string(" (deleted)").size()) << held[0];
    EXPECT_EQ(held[0].substr(held[0].size() - 10), " (deleted)");
    std::string back;
    spool.readBack([&back](std::string_view piece) { back += piece; });
    EXPECT_EQ(back, "first line\r\nsecond\r\n");
}

}  // namespace

namespace {

// The page made by hand from listed lines, with warnings as a run with the
// warning option gives them (on lines of the source file): at the top, each
// under the listing's number and linked to that line when the listing has
// it.
TEST(HtmlPage, ShowsWarningsAtTheTopLinkedToTheirLines) {
    pellux::SymbolTable table;
    pellux::loadRegisterSymbols(table, 300);
    pellux::CurrentLine line;
    pellux::PassControl run;
    pellux::MemoryFileSystem files;
    pellux::HtmlListing listing(table, line, run, 59);
    listing.startListing(files, "prog.html");
    // Physical lines 1 to 4; line 2, a TITLE, takes no number.
    for (const char* text : {" NOP", " TITLE X", " ORG 0", " NOP"}) {
        ++run.physicalLine;
        ++run.lineNumber;
        line.startNewLine();
        line.sourceLine = text;
        line.mnemonicField = std::string_view(line.sourceLine).substr(1, line.sourceLine.find(' ', 1) - 1);
        if (line.mnemonicField == "TITLE") --run.lineNumber;
        listing.listStatement(pellux::finishedLine(line, 0.0f, run.lineNumber, run.physicalLine));
    }
    EXPECT_EQ(listing.lastListedLine(), 3);
    const std::vector<pellux::LineMessage> warnings = {
        {3, "ORG <back>", {}}, {2, "on the TITLE", {}}, {9, "after the end", {}}};
    {
        pellux::TextFile file(files.createForWriting("prog.html"), "prog.html");
        pellux::writeHtmlPage(listing, table, {"PROG.ASM", 0, 0, &warnings}, file);
    }
    const std::string& page = files.files["prog.html"];
    EXPECT_NE(page.find("<p id=\"warnings\"> 3 Warning(s).</p>\r\n<ol>\r\n"
                        "<li><a href=\"#L2\">line 2</a> (file line 3): ORG &lt;back&gt;</li>\r\n"
                        "<li><a href=\"#L2\">line 2</a>: on the TITLE</li>\r\n"
                        "<li>line 8 (file line 9): after the end</li>\r\n</ol>\r\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(brokenLinks(page), "");
    EXPECT_EQ(files.files.size(), 1u);
}

}  // namespace
