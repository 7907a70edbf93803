// Reading ahead on a thread of its own changes nothing: every output, the
// console text, standard error and the exit status are the same as when
// each line is read when the pass comes to it, also when the source fails
// to be read part of the way through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/environment_error.h"
#include "run_in_memory.h"

namespace fs = std::filesystem;
using pellux::testing::MemoryRun;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A source that fails to be read once `good` bytes have been read, in
// either pass (the second pass fails at the same place again).
class FailingSource : public pellux::ByteSource {
public:
    FailingSource(std::string text, std::size_t good) : text_(std::move(text)), good_(good) {}
    std::size_t read(char* buffer, std::size_t n) override {
        if (position_ >= good_ && position_ < text_.size())
            throw pellux::EnvironmentError("prog.asm", "cannot read", "Input/output error");
        const std::size_t count = std::min({n, text_.size() - position_, std::max<std::size_t>(good_ - position_, 1)});
        std::copy_n(text_.data() + position_, count, buffer);
        position_ += count;
        return count;
    }
    void rewind() override { position_ = 0; }

private:
    std::string text_;
    std::size_t good_;
    std::size_t position_ = 0;
};

class FailingFiles : public pellux::MemoryFileSystem {
public:
    std::size_t good = 0;
    pellux::OpenedSource openForReading(const std::string& name) override {
        pellux::OpenedSource opened = MemoryFileSystem::openForReading(name);
        if (opened.source && name == "prog.asm") opened.source = std::make_unique<FailingSource>(files[name], good);
        return opened;
    }
};

struct Outputs {
    std::map<std::string, std::string> files;
    std::string console;
    std::string standardError;
    int exitStatus = 0;
    bool operator==(const Outputs&) const = default;
};

template <typename Run>
Outputs outputsOf(Run& run) {
    return {run.files.files, run.consoleText.text, run.standardError, run.outcome.exitStatus};
}

// Both ways of reading, on one source.
void expectSameBothWays(const std::string& source, const std::string& what) {
    Outputs results[2];
    for (bool ahead : {false, true}) {
        MemoryRun run;
        run.gnuErrors = true;
        run.readAhead = ahead;
        run.files.files["prog.asm"] = source;
        run.run({"prog"});
        results[ahead] = outputsOf(run);
    }
    EXPECT_TRUE(results[0] == results[1]) << what;
}

TEST(ReadAhead, GivesTheSameRunOnEveryShippedSource) {
    const fs::path root = fs::path(PELLUX_TEST_DIR).parent_path();
    int sources = 0;
    for (const fs::path& dir : {root / "tests" / "golden", root / "tests" / "fuzz_findings", root / "examples"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".asm") continue;
            expectSameBothWays(readFile(entry.path()), entry.path().string());
            ++sources;
        }
    }
    EXPECT_GT(sources, 10);
}

// Many batches of lines: labels, quick lines, DB/DW, long lines, TITLE and
// EJECT, faults, and sources that end early, late or without END.
TEST(ReadAhead, GivesTheSameRunOnMixedSources) {
    std::mt19937 random(11);
    const std::string lines[] = {
        "\tMVI\tA,5", "        NOP", "LOOP:   DCR A", "\tJNZ LOOP", "X EQU 1234H", "\tDB 1,'ab;c',X", "\tDW LOOP,$,Y",
        "; comment", "", "\t\t", "\tTITLE Part two", "\tEJECT", "\tORG 100H", "\tDS 3", "Y: JMP LOOP",
        "\tLXI PSW,1", "\tMOV Q,A", "bad label: nop", "\tdb 'unterminated", std::string(300, 'A'),
        "\tDB " + std::string(90, '1'), std::string("\tNOP\0\tNOP", 9), "\tEND", "\tEND LOOP",
    };
    const std::string ends[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 12; ++round) {
        std::string source;
        const int count = 200 + static_cast<int>(random() % 3000);
        for (int i = 0; i < count; ++i) {
            // END rarely, so most sources run long past a batch.
            std::string line = lines[random() % std::size(lines)];
            if (line.find("END") != std::string::npos && random() % 50 != 0) line = "\tINR B";
            source += line + ends[random() % std::size(ends)];
        }
        if (round % 3 == 0) source += "\tEND\r\n";
        if (round % 4 == 1) source += "\x1a trailing junk\r\n";
        expectSameBothWays(source, "round " + std::to_string(round));
    }
}

TEST(ReadAhead, GivesTheSameRunOnOneHugeLine) {
    expectSameBothWays("\tNOP\r\n" + std::string(3 << 20, 'x') + "\r\n\tNOP\r\n\tEND\r\n", "a 3 MB line");
}

// A read that fails is reported at the same line either way, with the same
// outputs written up to there, in pass 1 or pass 2 (the second pass reads
// past the place where the first one ended at END).
TEST(ReadAhead, ReportsAFailedReadAtTheSameLine) {
    std::string source;
    for (int i = 0; i < 3000; ++i) source += i % 20 == 0 ? "L" + std::to_string(i) + ": DB 1,2,3\r\n" : "\tMVI A,1\r\n";
    source += "\tEND\r\n";
    const std::string afterEnd = std::string(70000, ';') + "\r\n";
    for (const std::size_t good : {std::size_t{100}, std::size_t{65536}, source.size() - 3, source.size() + 5000}) {
        Outputs results[2];
        for (bool ahead : {false, true}) {
            MemoryRun run;
            FailingFiles files;
            files.good = good;
            files.files["prog.asm"] = source + afterEnd;
            run.files.files.clear();
            pellux::testing::StringSink consoleText;
            pellux::BatchConsole console(consoleText, nullptr);
            std::string standardError;
            pellux::Platform platform{console, files,
                                      [&](const std::string& line) { standardError += line + "\n"; },
                                      pellux::testing::fixedListingTime};
            platform.readAhead = ahead;
            const pellux::RunOutcome outcome = pellux::runAssembler({"prog"}, platform);
            console.flush();
            results[ahead] = {files.files, consoleText.text, standardError, outcome.exitStatus};
        }
        EXPECT_TRUE(results[0] == results[1]) << "failing after " << good << " bytes";
        if (good < source.size()) {
            EXPECT_EQ(results[1].exitStatus, 2) << good;
            EXPECT_NE(results[1].standardError.find("Input/output error"), std::string::npos) << good;
        } else {
            EXPECT_EQ(results[1].exitStatus, 0) << good;  // the failure lies behind END
        }
    }
}

}  // namespace
