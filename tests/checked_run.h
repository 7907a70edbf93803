#pragma once
// A source run in memory, twice (with and without the HTML page), checked
// as every hostile source must come out: the run ends normally, the console
// and standard error show no control byte, the HEX records agree with the
// listing, and the page is clean and gives the same files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_agreement.h"
#include "run_in_memory.h"

namespace pellux::testing {

inline MemoryRun assembleChecked(const std::string& source) {
    MemoryRun run;
    run.options.gnuErrors = true;  // the path that copies source bytes to standard error
    run.files.files["prog.asm"] = source;
    run.run({"prog"});
    EXPECT_EQ(pellux::agreement::checkShownText(run.consoleText.text, "console"), "");
    EXPECT_EQ(pellux::agreement::checkShownText(run.standardError, "standard error"), "");
    const int status = run.outcome.exitStatus;
    EXPECT_TRUE(status == 0 || status == 1 || status == 2) << status;
    if (status != 2) {
        EXPECT_EQ(pellux::agreement::checkAssembledRun(source, status, run.listing(), run.hex()), "");
    }
    MemoryRun withPage;
    withPage.options.htmlListing = true;
    withPage.files.files["prog.asm"] = source;
    withPage.run({"prog"});
    EXPECT_EQ(withPage.outcome.exitStatus, status);
    if (status != 2) {
        EXPECT_EQ(withPage.listing(), run.listing());
        EXPECT_EQ(withPage.hex(), run.hex());
        EXPECT_EQ(pellux::agreement::checkHtmlPage(withPage.page()), "");
    }
    return run;
}

// The data bytes of the run's HEX records, in order.
inline std::string hexData(MemoryRun& run) {
    std::vector<pellux::agreement::HexRecord> records;
    EXPECT_EQ(pellux::agreement::parseHex(run.hex(), records), "");
    std::string data;
    for (const pellux::agreement::HexRecord& record : records) data += record.data;
    return data;
}

inline std::string missingEndAt(int line) {
    return "****END statement not found at end of source file in " + std::to_string(line) + "  below.";
}

}  // namespace pellux::testing
