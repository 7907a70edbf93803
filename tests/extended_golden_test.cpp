// Whole-run golden files of the extended language: tests/golden_extended/
// NAME.asm is assembled in memory with -x (and the options on the line of
// NAME.options, where it exists), the files of golden_extended/include/
// beside it as include/FILE; the listing, HEX file, cross-reference file
// (when one is made), the console text, the exit status with standard
// error must equal NAME.lst, NAME.hex, NAME.crf, NAME.console and
// NAME.status. PELLUX_UPDATE_GOLDEN=1 rewrites them (read their diff).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "driver/run_options.h"
#include "run_in_memory.h"

namespace fs = std::filesystem;
using pellux::testing::MemoryRun;

namespace {

const fs::path kDir = fs::path(PELLUX_TEST_DIR) / "golden_extended";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kDir))
        if (entry.path().extension() == ".asm") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> argumentsOf(const std::string& name) {
    std::istringstream line(readFile(kDir / (name + ".options")));
    std::vector<std::string> words = {"-x"};
    for (std::string word; line >> word;) words.push_back(word);
    words.push_back(name);
    return words;
}

class ExtendedGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(ExtendedGolden, OutputsMatchTheExpectedFiles) {
    const std::string name = GetParam();
    const pellux::CommandLine command = pellux::parseCommandLine(argumentsOf(name));
    ASSERT_EQ(command.action, pellux::CommandAction::Run);
    MemoryRun run;
    run.options = command.options;
    run.files.files[name + ".asm"] = readFile(kDir / (name + ".asm"));
    for (const auto& entry : fs::directory_iterator(kDir / "include"))
        run.files.files["include/" + entry.path().filename().string()] = readFile(entry.path());
    run.run(command.sources);

    std::map<std::string, std::string> actual = {
        {".lst", run.files.files[name + ".lst"]},
        {".hex", run.files.files[name + ".hex"]},
        {".console", run.consoleText.text},
        {".status", std::to_string(run.outcome.exitStatus) + "\n" + run.standardError},
    };
    if (run.files.files.count(name + ".crf")) actual[".crf"] = run.files.files[name + ".crf"];
    const bool update = std::getenv("PELLUX_UPDATE_GOLDEN") != nullptr;
    for (const auto& [extension, text] : actual) {
        const fs::path expected = kDir / (name + extension);
        if (update) {
            std::ofstream(expected, std::ios::binary) << text;
            continue;
        }
        ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
        EXPECT_EQ(readFile(expected), text) << "differs from " << expected;
    }
    if (!update) {
        EXPECT_EQ(fs::exists(kDir / (name + ".crf")), actual.count(".crf") == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedGolden, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
