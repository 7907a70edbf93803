#pragma once
// What the whole-run golden tests share: the cases of a folder, the words of
// NAME.options, and the check of an in-memory run's files against NAME.lst,
// NAME.hex, NAME.crf (when one is made), NAME.console and NAME.status, which
// PELLUX_UPDATE_GOLDEN=1 rewrites instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_in_memory.h"

namespace pellux::testing {

namespace golden_fs = std::filesystem;

inline std::string readFile(const golden_fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const golden_fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool updatingGoldenFiles() { return std::getenv("PELLUX_UPDATE_GOLDEN") != nullptr; }

// The NAME of every NAME.asm in dir, sorted.
inline std::vector<std::string> goldenCases(const golden_fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : golden_fs::directory_iterator(dir))
        if (entry.path().extension() == ".asm") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The words of dir/NAME.options, split at blanks; none when it does not exist.
inline std::vector<std::string> optionWords(const golden_fs::path& dir, const std::string& name) {
    std::istringstream line(readFile(dir / (name + ".options")));
    std::vector<std::string> words;
    for (std::string word; line >> word;) words.push_back(word);
    return words;
}

// The listing, HEX file, cross-reference file, console text and status with
// standard error of run against those of dir/NAME.
inline void expectGoldenFiles(const golden_fs::path& dir, const std::string& name, MemoryRun& run) {
    std::map<std::string, std::string> actual = {
        {".lst", run.files.files[name + ".lst"]},
        {".hex", run.files.files[name + ".hex"]},
        {".console", run.consoleText.text},
        {".status", std::to_string(run.outcome.exitStatus) + "\n" + run.standardError},
    };
    if (run.files.files.count(name + ".crf")) actual[".crf"] = run.files.files[name + ".crf"];
    const bool update = updatingGoldenFiles();
    for (const auto& [extension, text] : actual) {
        const golden_fs::path expected = dir / (name + extension);
        if (update) {
            writeFile(expected, text);
            continue;
        }
        ASSERT_TRUE(golden_fs::exists(expected)) << expected << " is missing";
        EXPECT_EQ(readFile(expected), text) << "differs from " << expected;
    }
    if (!update) {
        EXPECT_EQ(golden_fs::exists(dir / (name + ".crf")), actual.count(".crf") == 1);
    }
}

}  // namespace pellux::testing
