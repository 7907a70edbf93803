// Huge sources, in memory: a line of fifty megabytes, a million lines.
// Each takes seconds, hence the label "slow".
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
