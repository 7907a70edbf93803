// Whole-run golden files of the extended language: tests/golden_extended/
// NAME.asm is assembled in memory with -x (and the options on the line of
// NAME.options, where it exists), the files of golden_extended/include/
// beside it as include/FILE; the listing, HEX file, cross-reference file
// (when one is made), the console text, the exit status with standard
// error must equal NAME.lst, NAME.hex, NAME.crf, NAME.console and
// NAME.status. Where NAME.html exists, the run is made once more with
// --html: the page must equal it, be a valid page, and the other files stay
// the same. PELLUX_UPDATE_GOLDEN=1 rewrites them (read their diff).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/run_options.h"
#include "golden_files.h"
#include "output_agreement.h"

namespace fs = std::filesystem;
using pellux::testing::MemoryRun;
using pellux::testing::readFile;

namespace {

const fs::path kDir = fs::path(PELLUX_TEST_DIR) / "golden_extended";

std::vector<std::string> argumentsOf(const std::string& name) {
    std::vector<std::string> words = {"-x"};
    for (std::string& word : pellux::testing::optionWords(kDir, name)) words.push_back(std::move(word));
    words.push_back(name);
    return words;
}

class ExtendedGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(ExtendedGolden, OutputsMatchTheExpectedFiles) {
    const std::string name = GetParam();
    const pellux::CommandLine command = pellux::parseCommandLine(argumentsOf(name));
    ASSERT_EQ(command.action, pellux::CommandAction::Run);
    const auto assemble = [&](bool page) {
        MemoryRun run;
        run.options = command.options;
        run.options.htmlListing = page;
        run.files.files[name + ".asm"] = readFile(kDir / (name + ".asm"));
        for (const auto& entry : fs::directory_iterator(kDir / "include"))
            run.files.files["include/" + entry.path().filename().string()] = readFile(entry.path());
        run.run(command.sources);
        return run;
    };
    MemoryRun run = assemble(false);
    pellux::testing::expectGoldenFiles(kDir, name, run);

    const fs::path expectedPage = kDir / (name + ".html");
    if (!fs::exists(expectedPage)) return;
    MemoryRun withPage = assemble(true);
    const std::string& page = withPage.files.files[name + ".html"];
    if (pellux::testing::updatingGoldenFiles()) {
        pellux::testing::writeFile(expectedPage, page);
        return;
    }
    EXPECT_EQ(readFile(expectedPage), page) << "differs from " << expectedPage;
    EXPECT_EQ(pellux::agreement::checkHtmlPage(page), "");
    EXPECT_EQ(withPage.outcome.exitStatus, run.outcome.exitStatus);
    for (const char* extension : {".lst", ".hex", ".crf"}) {
        const std::string file = name + extension;
        EXPECT_EQ(run.files.files[file], withPage.files.files[file]) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedGolden, ::testing::ValuesIn(pellux::testing::goldenCases(kDir)),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
