// Whole-run golden files: tests/golden/NAME.asm is assembled as "name", in
// memory and by the built program in a scratch folder; the listing, HEX file, cross-reference file (when one is made),
// the batch console text and the exit status must equal NAME.lst, NAME.hex,
// NAME.crf, NAME.console and NAME.status byte for byte. Where NAME.html
// exists, the run is made once more with --html: the page must equal it,
// and the other files must be the same as without the option. Where
// NAME.options exists, the run is made once more with the options on its
// line (--bin, --com, --sym and their forms): the files NAME.bin, NAME.com
// and NAME.sym that exist must equal those made, no other of them may be
// made, and the other files stay the same. Run with
// PELLUX_UPDATE_GOLDEN=1 (tests/update-golden.sh) to rewrite the expected
// files after an intended change, then read their diff.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "driver/run_options.h"
#include "golden_files.h"

namespace fs = std::filesystem;
using pellux::testing::MemoryRun;
using pellux::testing::readFile;
using pellux::testing::writeFile;

namespace {

const fs::path kGoldenDir = fs::path(PELLUX_TEST_DIR) / "golden";

std::vector<std::string> goldenCases() { return pellux::testing::goldenCases(kGoldenDir); }

// The extra outputs that NAME.options may ask for.
constexpr const char* kExtraOutputs[] = {".bin", ".com", ".sym"};

// The options of NAME.options, split at blanks; none when it does not exist.
std::vector<std::string> extraOptions(const std::string& name) {
    return pellux::testing::optionWords(kGoldenDir, name);
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += word + " ";
    return text;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};
class GoldenExtraRun : public ::testing::TestWithParam<std::string> {};

std::vector<std::string> casesWithOptions() {
    std::vector<std::string> names;
    for (const std::string& name : goldenCases())
        if (fs::exists(kGoldenDir / (name + ".options"))) names.push_back(name);
    return names;
}

// The extra outputs in memory: the expected ones made, the rest as without
// the options.
TEST_P(GoldenExtraRun, OutputsMatchTheExpectedFiles) {
    const std::string name = GetParam();
    std::vector<std::string> arguments = extraOptions(name);
    arguments.push_back(name);
    const pellux::CommandLine command = pellux::parseCommandLine(arguments);
    ASSERT_EQ(command.action, pellux::CommandAction::Run) << joined(arguments);
    MemoryRun plain;
    MemoryRun extra;
    extra.options = command.options;
    for (MemoryRun* run : {&plain, &extra}) {
        run->files.files[name + ".asm"] = readFile(kGoldenDir / (name + ".asm"));
        run->run({name});
    }
    const bool update = pellux::testing::updatingGoldenFiles();
    for (const char* extension : kExtraOutputs) {
        const fs::path expected = kGoldenDir / (name + extension);
        const auto made = extra.files.files.find(name + extension);
        if (update && made != extra.files.files.end()) writeFile(expected, made->second);
        ASSERT_EQ(made != extra.files.files.end(), fs::exists(expected)) << name << extension;
        if (made != extra.files.files.end()) {
            EXPECT_EQ(readFile(expected), made->second) << "differs from " << expected;
            extra.files.files.erase(made);
        }
    }
    EXPECT_EQ(extra.files.files, plain.files.files);
    EXPECT_EQ(extra.outcome.exitStatus, plain.outcome.exitStatus);
    EXPECT_EQ(extra.standardError, plain.standardError);
}

TEST_P(GoldenRun, OutputsMatchTheExpectedFiles) {
    const std::string name = GetParam();
    MemoryRun run;
    run.files.files[name + ".asm"] = readFile(kGoldenDir / (name + ".asm"));
    run.run({name});
    pellux::testing::expectGoldenFiles(kGoldenDir, name, run);
    const bool update = pellux::testing::updatingGoldenFiles();

    if (!fs::exists(kGoldenDir / (name + ".html"))) return;
    MemoryRun withPage;
    withPage.options.htmlListing = true;
    withPage.files.files[name + ".asm"] = run.files.files[name + ".asm"];
    withPage.run({name});
    const std::string& page = withPage.files.files[name + ".html"];
    if (update) {
        writeFile(kGoldenDir / (name + ".html"), page);
        return;
    }
    EXPECT_EQ(readFile(kGoldenDir / (name + ".html")), page) << "differs from " << name << ".html";
    EXPECT_EQ(withPage.outcome.exitStatus, run.outcome.exitStatus);
    for (const char* extension : {".lst", ".hex", ".crf"}) {
        const std::string file = name + extension;
        EXPECT_EQ(run.files.files.count(file), withPage.files.files.count(file)) << file;
        if (run.files.files.count(file)) {
            EXPECT_EQ(run.files.files[file], withPage.files.files[file]) << file;
        }
    }
}

// The same case through the program itself: files on disk, the console text
// on standard output (batch mode), the exit status and standard error.
TEST_P(GoldenRun, TheProgramWritesTheExpectedFiles) {
    const std::string name = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("pellux-golden-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeFile(dir / (name + ".asm"), readFile(kGoldenDir / (name + ".asm")));
    // The date of fixedListingTime: 2026-12-22 12:34:56 UTC.
    const std::string command = "cd '" + dir.string() + "' && SOURCE_DATE_EPOCH=1797942896 '" PELLUX_BINARY "' " +
                                name + " > console.out 2> stderr.out < /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;

    const std::map<std::string, std::string> actual = {
        {".lst", readFile(dir / (name + ".lst"))},
        {".hex", readFile(dir / (name + ".hex"))},
        {".console", readFile(dir / "console.out")},
        {".status", std::to_string(WEXITSTATUS(status)) + "\n" + readFile(dir / "stderr.out")},
    };
    for (const auto& [extension, text] : actual)
        EXPECT_EQ(readFile(kGoldenDir / (name + extension)), text) << name << extension << " differs";
    EXPECT_EQ(fs::exists(dir / (name + ".crf")), fs::exists(kGoldenDir / (name + ".crf")));
    if (fs::exists(kGoldenDir / (name + ".crf"))) {
        EXPECT_EQ(readFile(kGoldenDir / (name + ".crf")), readFile(dir / (name + ".crf"))) << name << ".crf differs";
    }
    EXPECT_FALSE(fs::exists(dir / (name + ".html")));

    if (fs::exists(kGoldenDir / (name + ".html"))) {
        const std::string withPage = "cd '" + dir.string() + "' && '" PELLUX_BINARY "' --html " + name +
                                     " > /dev/null 2> stderr.out < /dev/null";
        const int pageStatus = std::system(withPage.c_str());
        ASSERT_TRUE(WIFEXITED(pageStatus)) << withPage;
        EXPECT_EQ(WEXITSTATUS(pageStatus), WEXITSTATUS(status));
        EXPECT_EQ(readFile(kGoldenDir / (name + ".html")), readFile(dir / (name + ".html"))) << name << ".html differs";
        // Nothing is left beside the files but the console's two.
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir)) left.insert(entry.path().filename().string());
        std::set<std::string> expected = {name + ".asm",  name + ".lst", name + ".hex",
                                          name + ".html", "console.out", "stderr.out"};
        if (fs::exists(kGoldenDir / (name + ".crf"))) expected.insert(name + ".crf");
        EXPECT_EQ(left, expected);
    }

    // The extra outputs of NAME.options, with the other files as before.
    const std::vector<std::string> options = extraOptions(name);
    if (!options.empty()) {
        const std::string withExtras = "cd '" + dir.string() +
                                       "' && SOURCE_DATE_EPOCH=1797942896 '" PELLUX_BINARY "' -q " + joined(options) +
                                       name + " > /dev/null 2> stderr.out < /dev/null";
        const int extraStatus = std::system(withExtras.c_str());
        ASSERT_TRUE(WIFEXITED(extraStatus)) << withExtras;
        EXPECT_EQ(WEXITSTATUS(extraStatus), WEXITSTATUS(status));
        for (const char* extension : kExtraOutputs) {
            EXPECT_EQ(fs::exists(dir / (name + extension)), fs::exists(kGoldenDir / (name + extension))) << extension;
            if (fs::exists(kGoldenDir / (name + extension))) {
                EXPECT_EQ(readFile(kGoldenDir / (name + extension)), readFile(dir / (name + extension)))
                    << name << extension << " differs";
            }
        }
        for (const char* extension : {".lst", ".hex"})
            EXPECT_EQ(readFile(kGoldenDir / (name + extension)), readFile(dir / (name + extension))) << extension;
    }
    fs::remove_all(dir);
}

// With the warnings on, every output is the same; standard error gains the
// warnings and nothing else.
TEST_P(GoldenRun, WarningsChangeNoOutput) {
    const std::string name = GetParam();
    MemoryRun plain;
    MemoryRun warned;
    warned.options.warnings = true;
    for (MemoryRun* run : {&plain, &warned}) {
        run->files.files[name + ".asm"] = readFile(kGoldenDir / (name + ".asm"));
        run->run({name});
    }
    EXPECT_EQ(warned.files.files, plain.files.files) << name;
    EXPECT_EQ(warned.consoleText.text, plain.consoleText.text) << name;
    EXPECT_EQ(warned.outcome.exitStatus, plain.outcome.exitStatus) << name;
    std::istringstream lines(warned.standardError);
    std::string others;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + ".asm:", 0) != 0 || line.find(": warning: ") == std::string::npos) others += line + "\n";
    EXPECT_EQ(others, plain.standardError) << name;

    // The program itself: the files and standard output with -W equal the
    // expected ones.
    const fs::path dir = fs::temp_directory_path() / ("pellux-golden-w-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeFile(dir / (name + ".asm"), readFile(kGoldenDir / (name + ".asm")));
    const std::string command = "cd '" + dir.string() + "' && SOURCE_DATE_EPOCH=1797942896 '" PELLUX_BINARY "' -W " +
                                name + " > console.out 2> stderr.out < /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(std::to_string(WEXITSTATUS(status)) + "\n", readFile(kGoldenDir / (name + ".status")).substr(0, 2));
    for (const char* extension : {".lst", ".hex", ".crf"}) {
        EXPECT_EQ(fs::exists(dir / (name + extension)), fs::exists(kGoldenDir / (name + extension))) << extension;
        if (fs::exists(kGoldenDir / (name + extension))) {
            EXPECT_EQ(readFile(dir / (name + extension)), readFile(kGoldenDir / (name + extension)))
                << name << extension;
        }
    }
    EXPECT_EQ(readFile(dir / "console.out"), readFile(kGoldenDir / (name + ".console"))) << name;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenRun, ::testing::ValuesIn(goldenCases()),
                         [](const auto& test) { return test.param; });
INSTANTIATE_TEST_SUITE_P(Golden, GoldenExtraRun, ::testing::ValuesIn(casesWithOptions()),
                         [](const auto& test) { return test.param; });

}  // namespace
