// Huge sources, in memory: a line of fifty megabytes, a million lines, a
// million IFs one inside the other, a macro called 10^5 times.
// Each takes seconds, hence the label "slow".
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "checked_run.h"

namespace {

using pellux::testing::assembleChecked;
using pellux::testing::hexData;
using pellux::testing::MemoryRun;
using pellux::testing::missingEndAt;

TEST(HugeSources, AFiftyMegabyteLineIsCutForTheListingOnly) {
    std::string line = "        DB      ";
    while (line.size() < 50u * 1024 * 1024) line += "1,";
    MemoryRun run = assembleChecked(line + "\r\n        END\r\n");
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_NE(run.listing().find("****Source line truncated in 1  below."), std::string::npos);
    EXPECT_LT(run.listing().size(), 4096u);
    // The statement part ends at column 80: 32 operands "1," from column 17.
    EXPECT_EQ(hexData(run), std::string(32, '\x01'));
    // The console echoes the whole faulty line.
    EXPECT_NE(run.consoleText.text.find(line), std::string::npos);
}

TEST(HugeSources, AMillionEmptyLines) {
    std::string source;
    for (int i = 0; i < 1000000; ++i) source += "\r\n";
    MemoryRun run = assembleChecked(source);
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_NE(run.listing().find(missingEndAt(1000000)), std::string::npos);
    EXPECT_NE(run.listing().find("%999999  \r\n"), std::string::npos);
    EXPECT_EQ(run.hex(), ":00000001FF\r\n");
}

// -x: the IFs below the deepest nesting are an error at the first one,
// and not assembled.
TEST(HugeSources, AMillionNestedIfsStopAtTheDeepestNesting) {
    constexpr int kDepth = 1000000;
    std::string ifs;
    std::string endifs;
    for (int i = 0; i < kDepth; ++i) ifs += " IF 1\n";
    for (int i = 0; i < kDepth; ++i) endifs += " ENDIF\n";
    const std::string tooDeep = "IF nested more than 1024 deep";
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::pair<std::int64_t, std::string>> errors;
    };
    const Case cases[] = {
        {"closed", ifs + " NOP\n" + endifs + " END\n", {{1025, tooDeep}}},
        // The END inside them is not assembled either.
        {"left open",
         ifs + " END\n",
         {{1025, tooDeep},
          {kDepth + 1, "IF without ENDIF at the end of prog.asm"},
          {kDepth + 1, "END statement not found at end of source file"}}},
    };
    for (const Case& c : cases) {
        MemoryRun run;
        run.options.extended = true;
        run.files.files["prog.asm"] = c.source;
        run.run({"prog"});
        EXPECT_EQ(run.outcome.exitStatus, 1) << c.name;
        std::vector<std::pair<std::int64_t, std::string>> errors;
        for (const pellux::CollectedDiagnostic& d : run.diagnostics.all) errors.emplace_back(d.listingLine, d.message);
        EXPECT_EQ(errors, c.errors) << c.name;
        EXPECT_EQ(run.hex(), ":00000001FF\r\n") << c.name;
    }
}

// -x --html: the macro's row on the page links every call, and the page
// grows by a line and a link a call, not more.
TEST(HugeSources, AMacroCalledOnAHundredThousandLines) {
    constexpr int kCalls = 100000;
    std::string source = "ONE MACRO\n ; no code\n ENDM\n";
    for (int i = 0; i < kCalls; ++i) source += " ONE\n";
    MemoryRun run;
    run.options.extended = true;
    run.options.htmlListing = true;
    run.files.files["prog.asm"] = source + " END\n";
    run.run({"prog"});
    ASSERT_EQ(run.outcome.exitStatus, 0) << run.standardError;
    const std::string& page = run.page();
    EXPECT_EQ(pellux::agreement::checkHtmlPage(page), "");
    const std::size_t row = page.find("<tr id=\"M1\">");
    ASSERT_NE(row, std::string::npos);
    const std::string_view rowText = std::string_view(page).substr(row, page.find("</tr>", row) - row);
    std::size_t links = 0;
    for (std::size_t at = rowText.find("<a href"); at != std::string_view::npos; at = rowText.find("<a href", at + 1))
        ++links;
    EXPECT_EQ(links, kCalls + 1u);  // the name's link to the definition besides
    // The calls are lines 4, 6, ...: each followed by the line of its expansion.
    EXPECT_NE(rowText.find(">4</a> <a href=\"#L6\">6</a>"), std::string_view::npos);
    EXPECT_NE(rowText.find("<a href=\"#L" + std::to_string(2 * kCalls + 2) + "\">"), std::string_view::npos);
    EXPECT_LT(page.size(), 200u * kCalls);
}

}  // namespace
