// SIGINT, SIGTERM and SIGHUP stop a run of the real binary between two source
// lines: the files keep exactly what was written up to there, and the process
// then dies by the signal, as a shell expects.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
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

class SignalDuringRun : public ::testing::TestWithParam<int> {};

// The listing is a FIFO that the test stops reading once pass 2 has sent its
// first bytes: pellux is held in the write of its first listing chunk when
// the signal comes, and stops at the next line once the test reads on.
TEST_P(SignalDuringRun, InPass2KeepsAWholePrefixOfEachFile) {
    const int signal = GetParam();
    const Complete& complete = completeRun();
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", longProgram());
    OutputFifo listing(dir / "prog.lst");
    Child child(ChildOptions{dir.path(), {"prog"}});
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    child.signal(signal);
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.killedBy(), signal);
    EXPECT_EQ(child.standardError(), "");

    const std::string& listed = listing.received();
    const std::string hex = readWholeFile(dir / "prog.hex");
    EXPECT_GT(listed.size(), 0u);
    EXPECT_LT(listed.size(), complete.listing.size());
    EXPECT_TRUE(endsWithLineEnd(listed)) << "the listing ends inside a line";
    EXPECT_EQ(complete.listing.compare(0, listed.size(), listed), 0) << "the listing differs from a whole run's";
    EXPECT_TRUE(hex.empty() || endsWithLineEnd(hex)) << "the HEX file ends inside a record";
    EXPECT_LT(hex.size(), complete.hex.size());
    EXPECT_EQ(complete.hex.compare(0, hex.size(), hex), 0) << "the HEX file differs from a whole run's";
    EXPECT_EQ(readWholeFile(dir / "prog.asm"), longProgram());
}

// Pass 1 of a source that arrives slowly through a pipe: the signal cuts
// the wait for more text, and the run stops rather than taking the cut for
// the end of the source.
TEST_P(SignalDuringRun, WhileWaitingForSourceTextEndsTheRunAtOnce) {
    const int signal = GetParam();
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "prog.asm").c_str(), 0644), 0);
    Child child(ChildOptions{dir.path(), {"prog"}});
    // Not blocking: a run that dies before it opens the pipe must not hang us.
    int feed = -1;
    while ((feed = open((dir / "prog.asm").c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           !child.waitFor(0.001)) {
    }
    ASSERT_GE(feed, 0) << "pellux did not open its source: " << child.standardError();
    const std::string firstLines = "        NOP\r\n        NOP\r\n";
    ASSERT_EQ(write(feed, firstLines.data(), firstLines.size()), static_cast<ssize_t>(firstLines.size()));
    // The listing is created once the source has shown it holds a line.
    while (!fs::exists(dir / "prog.lst") && !child.waitFor(0.001)) {
    }
    ASSERT_FALSE(child.waitFor(0.2)) << child.standardError();
    child.signal(signal);
    const bool ended = child.waitFor(30);
    close(feed);
    ASSERT_TRUE(ended) << "the signal did not stop the run";
    EXPECT_EQ(child.killedBy(), signal) << child.standardError();
    EXPECT_EQ(child.standardError(), "");
    EXPECT_EQ(readWholeFile(dir / "prog.lst"), "");
    EXPECT_FALSE(fs::exists(dir / "prog.hex"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRun, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& test) {
                             return std::string(test.param == SIGINT ? "INT" : test.param == SIGTERM ? "TERM" : "HUP");
                         });

}  // namespace
