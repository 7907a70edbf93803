// Watch mode in memory: a scripted watch stands for the saves. Each wait for
// a save applies the next edit of the script, a save during a run comes at
// the line the script names, and the end of the script is Ctrl-C.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver/watch.h"
#include "run_in_memory.h"

namespace {

using pellux::testing::LinesTo;
using pellux::testing::MemoryRun;
using FileMap = std::map<std::string, std::string>;

volatile int gStop = 0;
int stopAsked() { return gStop; }
std::int64_t noTime() { return 0; }

const std::string kGood = "        MVI     A,1\r\n        END\r\n";
const std::string kFaulty = "        FOO\r\n        MVI     A,2\r\n        END\r\n";
const std::string kLonger = "        LXI     H,1234H\r\n        NOP\r\n        END\r\n";

// What a plain run makes of the text: its listing and HEX file.
FileMap plainOutputs(const std::string& source) {
    MemoryRun run = MemoryRun::assemble(source);
    return {{"prog.lst", run.listing()}, {"prog.hex", run.hex()}};
}

FileMap outputsIn(const FileMap& files) {
    FileMap outputs;
    for (const auto& [name, text] : files)
        if (name != "prog.asm") outputs[name] = text;
    return outputs;
}

class ScriptedWatch : public pellux::FileWatch {
public:
    using Edit = std::function<void(FileMap&)>;
    ScriptedWatch(FileMap& files, std::vector<Edit> edits) : files_(files), edits_(std::move(edits)) {}

    // Before line check number `check` of run number `run` (from 1): the
    // edit, then a save if it changed the source.
    void duringRun(int run, int check, Edit edit) {
        duringRun_ = run;
        duringCheck_ = check;
        duringEdit_ = std::move(edit);
    }

    void watch(const std::vector<std::string>& names) override { watched.push_back(names); }
    void forget() override {
        saved_ = false;
        checks_ = 0;
        ++runs_;
    }
    bool saved() override {
        if (saved_ && runs_ == duringRun_) ++asksAfterSave;
        if (duringEdit_ && runs_ == duringRun_ && ++checks_ == duringCheck_) {
            const std::string before = files_["prog.asm"];
            std::exchange(duringEdit_, {})(files_);
            saved_ = files_["prog.asm"] != before;
        }
        return saved_;
    }
    bool waitForSave() override {
        outputsAtWait.push_back(outputsIn(files_));
        if (next_ == edits_.size()) {
            gStop = SIGINT;
            return false;
        }
        edits_[next_++](files_);
        return saved_ = true;
    }

    std::vector<std::vector<std::string>> watched;
    // How often the run of the save during a run asked after it.
    int asksAfterSave = 0;
    // The outputs as each wait for a save found them.
    std::vector<FileMap> outputsAtWait;

private:
    FileMap& files_;
    std::vector<Edit> edits_;
    std::size_t next_ = 0;
    bool saved_ = false;
    int runs_ = 0;
    int checks_ = 0;
    int duringRun_ = 0;
    int duringCheck_ = 0;
    Edit duringEdit_;
};

ScriptedWatch::Edit saveAs(const std::string& text) {
    return [text](FileMap& files) { files["prog.asm"] = text; };
}

struct WatchRun {
    MemoryRun memory;
    pellux::RunOutcome outcome;

    pellux::RunOutcome run(ScriptedWatch& watch, const std::vector<std::string>& sources = {"prog"}) {
        gStop = 0;
        pellux::BatchConsole console(memory.consoleText, nullptr);
        LinesTo errorLines{[this](const std::string& line) { memory.standardError += line + "\n"; }};
        pellux::Platform platform{console, memory.files, errorLines, pellux::testing::fixedListingTime, stopAsked};
        platform.watchedFiles = &watch;
        outcome = pellux::runWatching(sources, {}, platform, noTime);
        console.flush();
        return outcome;
    }
    const std::string& console() const { return memory.consoleText.text; }
};

TEST(Watch, EachSaveAssemblesAgainAndCtrlCEndsWithTheLastOutputs) {
    WatchRun run;
    run.memory.files.files["prog.asm"] = kGood;
    ScriptedWatch watch(run.memory.files.files, {saveAs(kFaulty), saveAs(kLonger)});
    run.run(watch);
    EXPECT_EQ(run.console(),
              "prog.asm: 0 errors, 2 bytes, 0 ms\n"
              "prog.asm: 1 error, 2 bytes, 0 ms\n"
              "prog.asm: 0 errors, 4 bytes, 0 ms\n");
    EXPECT_EQ(run.outcome.signal, SIGINT);
    EXPECT_EQ(run.outcome.exitStatus, 128 + SIGINT);
    // Each run's outputs are those of a plain run of its text, the listing
    // and HEX file in place before the wait for the next save.
    ASSERT_EQ(watch.outputsAtWait.size(), 3u);
    EXPECT_EQ(watch.outputsAtWait[0], plainOutputs(kGood));
    EXPECT_EQ(watch.outputsAtWait[1], plainOutputs(kFaulty));
    EXPECT_EQ(watch.outputsAtWait[2], plainOutputs(kLonger));
    // The errors of a run, as -q gives them.
    EXPECT_EQ(run.memory.standardError, "prog.asm:1: error: Syntax Error: FOO unknown op-code\n");
}

TEST(Watch, ASaveDuringARunStartsItAgainWithNoLineForIt) {
    WatchRun run;
    run.memory.files.files["prog.asm"] = std::string(100, '\n') + kGood;
    ScriptedWatch watch(run.memory.files.files, {});
    watch.duringRun(1, 110, saveAs(kLonger));  // in pass 2
    run.run(watch);
    EXPECT_EQ(run.console(), "prog.asm: 0 errors, 4 bytes, 0 ms\n");
    EXPECT_EQ(watch.asksAfterSave, 0) << "the run went on after the save";
    ASSERT_EQ(watch.outputsAtWait.size(), 1u);
    EXPECT_EQ(watch.outputsAtWait[0], plainOutputs(kLonger));
    EXPECT_EQ(run.memory.standardError, "");
}

// A run that cannot assemble (the file emptied) or that Ctrl-C stops
// leaves the outputs of the last complete run, its listing too.
TEST(Watch, ARunThatDoesNotCompleteLeavesTheOutputsBefore) {
    WatchRun run;
    run.memory.files.files["prog.asm"] = kGood;
    ScriptedWatch watch(run.memory.files.files, {saveAs(""), saveAs(kLonger)});
    run.run(watch);
    EXPECT_EQ(run.console(),
              "prog.asm: 0 errors, 2 bytes, 0 ms\n"
              "prog.asm: not assembled, 0 ms\n"
              "prog.asm: 0 errors, 4 bytes, 0 ms\n");
    EXPECT_EQ(run.memory.standardError, "pellux: prog.asm: cannot assemble: the file holds no line\n");
    ASSERT_EQ(watch.outputsAtWait.size(), 3u);
    EXPECT_EQ(watch.outputsAtWait[1], plainOutputs(kGood));
}

TEST(Watch, CtrlCDuringARunKeepsTheOutputsOfTheRunBefore) {
    WatchRun run;
    run.memory.files.files["prog.asm"] = kGood;
    ScriptedWatch watch(run.memory.files.files, {saveAs(kLonger)});
    watch.duringRun(2, 4, [](FileMap&) { gStop = SIGINT; });  // in pass 2
    run.run(watch);
    EXPECT_EQ(run.console(), "prog.asm: 0 errors, 2 bytes, 0 ms\n");
    EXPECT_EQ(run.outcome.signal, SIGINT);
    EXPECT_EQ(outputsIn(run.memory.files.files), plainOutputs(kGood));
    EXPECT_EQ(run.memory.files.files["prog.asm"], kLonger);
}

TEST(Watch, AMissingSourceIsAwaitedUnderEveryNameItIsLookedForUnder) {
    WatchRun run;
    ScriptedWatch watch(run.memory.files.files, {saveAs(kGood)});
    run.run(watch);
    EXPECT_EQ(run.console(),
              "PROG.ASM: not assembled, 0 ms\n"
              "prog.asm: 0 errors, 2 bytes, 0 ms\n");
    EXPECT_EQ(run.memory.standardError, "PROG.ASM not found.\n");
    const std::vector<std::string> candidates = {"prog.asm", "prog.ASM", "PROG.ASM"};
    ASSERT_FALSE(watch.watched.empty());
    EXPECT_EQ(watch.watched.front(), candidates);
    EXPECT_EQ(watch.watched.back(), std::vector<std::string>{"prog.asm"});
}

// Without one source there is nothing to watch: the plain run's usage.
TEST(Watch, WithoutASourceIsAPlainRun) {
    WatchRun run;
    ScriptedWatch watch(run.memory.files.files, {});
    EXPECT_EQ(run.run(watch, {}).exitStatus, 2);
    EXPECT_NE(run.console().find("Usage:  PELLUX  filename[.ASM]"), std::string::npos);
    EXPECT_TRUE(watch.watched.empty());
}

}  // namespace
