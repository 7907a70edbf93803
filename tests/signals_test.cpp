// SIGINT, SIGTERM and SIGHUP stop a run of the real binary between two source
// lines: the listing keeps exactly what was written up to there, no HEX or
// cross-reference file is left (not even an earlier run's), and the process
// then dies by the signal, as a shell expects.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>

#include "hardening_child.h"

namespace {

using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::OutputFifo;
using pellux::testing::ScratchDir;
using pellux::testing::readWholeFile;
using pellux::testing::writeWholeFile;
namespace fs = std::filesystem;

// A listing far longer than the pipe and pellux's 64 KB buffer together.
std::string longProgram() {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "        MVI     A,1\r\n        NOP\r\n";
    return text + "        END\r\n";
}

struct Complete {
    std::string listing;
    std::string hex;
};

const Complete& completeRun() {
    static const Complete complete = [] {
        ScratchDir dir;
        writeWholeFile(dir / "prog.asm", longProgram());
        Child child(ChildOptions{dir.path(), {"prog"}});
        EXPECT_EQ(child.exitStatus(), 0);
        return Complete{readWholeFile(dir / "prog.lst"), readWholeFile(dir / "prog.hex")};
    }();
    return complete;
}

bool endsWithLineEnd(const std::string& text) { return text.size() >= 2 && text.substr(text.size() - 2) == "\r\n"; }

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

class SignalDuringRun : public ::testing::TestWithParam<int> {};

// The listing is a FIFO that the test stops reading once pass 2 has sent its
// first bytes: pellux is held in the write of its first listing chunk when
// the signal comes, and stops at the next line once the test reads on.
TEST_P(SignalDuringRun, InPass2KeepsAWholePrefixOfTheListingAndNoHexFile) {
    const int signal = GetParam();
    const Complete& complete = completeRun();
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", longProgram());
    writeWholeFile(dir / "prog.hex", complete.hex);  // an earlier run's
    OutputFifo listing(dir / "prog.lst");
    Child child(ChildOptions{dir.path(), {"prog"}});
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    child.signal(signal);
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.killedBy(), signal);
    EXPECT_EQ(child.standardError(), "");

    const std::string& listed = listing.received();
    EXPECT_GT(listed.size(), 0u);
    EXPECT_LT(listed.size(), complete.listing.size());
    EXPECT_TRUE(endsWithLineEnd(listed)) << "the listing ends inside a line";
    EXPECT_EQ(complete.listing.compare(0, listed.size(), listed), 0) << "the listing differs from a whole run's";
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.lst"}));
    EXPECT_EQ(readWholeFile(dir / "prog.asm"), longProgram());
}

// Pass 1 held on line 1, where "$CREF" opens the cross-reference file: a
// FIFO that no one reads yet, so the open waits. The signal cuts the wait
// and the run stops at once.
TEST_P(SignalDuringRun, WhileAnOutputWaitsToOpenEndsTheRunAtOnce) {
    const int signal = GetParam();
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", "$CREF   NOP\r\n        NOP\r\n        END\r\n");
    writeWholeFile(dir / "prog.hex", ":00000001FF\r\n");  // an earlier run's
    ASSERT_EQ(mkfifo((dir / "prog.crf").c_str(), 0644), 0);
    Child child(ChildOptions{dir.path(), {"prog"}});
    // The listing is created before pass 1 begins.
    while (!fs::exists(dir / "prog.lst") && !child.waitFor(0.001)) {
    }
    ASSERT_FALSE(child.waitFor(0.2)) << child.standardError();
    child.signal(signal);
    ASSERT_TRUE(child.waitFor(30)) << "the signal did not stop the run";
    EXPECT_EQ(child.killedBy(), signal) << child.standardError();
    EXPECT_EQ(child.standardError(), "");
    EXPECT_EQ(readWholeFile(dir / "prog.lst"), "");
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.crf", "prog.lst"}));
    EXPECT_TRUE(fs::is_fifo(dir / "prog.crf"));
}

// A signal that pellux does not handle (a closed pipe, an alarm) ends the
// process at once, by that signal; the HEX file's temporary and an earlier
// run's HEX file go with it.
class FatalSignalDuringRun : public ::testing::TestWithParam<int> {};

TEST_P(FatalSignalDuringRun, LeavesNoHexFileBehind) {
    const int signal = GetParam();
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", longProgram());
    writeWholeFile(dir / "prog.hex", ":00000001FF\r\n");  // an earlier run's
    OutputFifo listing(dir / "prog.lst");
    Child child(ChildOptions{dir.path(), {"prog"}});
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    // Pass 2 is held in a write of the listing; the new HEX file is open
    // under its temporary name beside the old one.
    ASSERT_EQ(filesIn(dir.path()).size(), 4u);
    child.signal(signal);
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.killedBy(), signal);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.lst"}));
}

// True once no signal waits to be delivered to the process.
bool noSignalPending(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
            if (line.find_first_not_of("0\t ", line.find(':') + 1) != std::string::npos) return false;
    return true;
}

// A second stop signal while the first waits to be dealt with (pass 2 is
// held in a write of the listing) ends the process at once; the HEX file's
// temporary and an earlier run's HEX file go with it.
TEST(SecondStopSignal, LeavesNoHexFileBehind) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", longProgram());
    writeWholeFile(dir / "prog.hex", ":00000001FF\r\n");  // an earlier run's
    OutputFifo listing(dir / "prog.lst");
    Child child(ChildOptions{dir.path(), {"prog"}});
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    ASSERT_EQ(filesIn(dir.path()).size(), 4u);
    child.signal(SIGTERM);
    // The first is taken (noted, the write goes on waiting) before the second comes.
    while (!noSignalPending(child.pid()) && !child.waitFor(0.001)) {
    }
    child.signal(SIGTERM);
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.killedBy(), SIGTERM);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.lst"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalDuringRun, ::testing::Values(SIGPIPE, SIGALRM, SIGUSR1),
                         [](const auto& test) {
                             return std::string(test.param == SIGPIPE ? "PIPE" : test.param == SIGALRM ? "ALRM" : "USR1");
                         });

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRun, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& test) {
                             return std::string(test.param == SIGINT ? "INT" : test.param == SIGTERM ? "TERM" : "HUP");
                         });

}  // namespace
