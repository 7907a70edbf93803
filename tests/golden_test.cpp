// Whole-run golden files: tests/golden/NAME.asm is assembled in memory as
// "name"; the listing, HEX file, cross-reference file (when one is made),
// the batch console text and the exit status must equal NAME.lst, NAME.hex,
// NAME.crf, NAME.console and NAME.status byte for byte. Run with
// PELLUX_UPDATE_GOLDEN=1 (tests/update-golden.sh) to rewrite the expected
// files after an intended change, then read their diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_in_memory.h"

namespace fs = std::filesystem;
using pellux::testing::MemoryRun;

namespace {

const fs::path kGoldenDir = fs::path(PELLUX_TEST_DIR) / "golden";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> goldenCases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kGoldenDir))
        if (entry.path().extension() == ".asm") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, OutputsMatchTheExpectedFiles) {
    const std::string name = GetParam();
    MemoryRun run;
    run.files.files[name + ".asm"] = readFile(kGoldenDir / (name + ".asm"));
    run.run({name});

    std::map<std::string, std::string> actual = {
        {".lst", run.files.files[name + ".lst"]},
        {".hex", run.files.files[name + ".hex"]},
        {".console", run.consoleText.text},
        {".status", std::to_string(run.outcome.exitStatus) + "\n" + run.standardError},
    };
    if (run.files.files.count(name + ".crf")) actual[".crf"] = run.files.files[name + ".crf"];

    const bool update = std::getenv("PELLUX_UPDATE_GOLDEN") != nullptr;
    for (const auto& [extension, text] : actual) {
        const fs::path expected = kGoldenDir / (name + extension);
        if (update) {
            writeFile(expected, text);
            continue;
        }
        ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
        EXPECT_EQ(readFile(expected), text) << "differs from " << expected;
    }
    if (!update) {
        EXPECT_EQ(fs::exists(kGoldenDir / (name + ".crf")), actual.count(".crf") == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenRun, ::testing::ValuesIn(goldenCases()),
                         [](const auto& info) { return info.param; });

}  // namespace
