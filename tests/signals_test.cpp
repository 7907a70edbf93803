// SIGINT, SIGTERM and SIGHUP stop a run of the real binary between two source
// lines: the listing keeps exactly what was written up to there, no HEX or
// cross-reference file is left (not even an earlier run's), and the process
// then dies by the signal, as a shell expects.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <fstream>
#include <thread>
#include <csignal>
#include <fstream>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>

#include "hardening_child.h"
#include "process_probe.h"

namespace {

using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::OutputFifo;
using pellux::testing::processState;
using pellux::testing::readWholeFile;
using pellux::testing::ScratchDir;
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
    // The listing is created before pass 1 begins; asleep after that, the
    // run can only be in the open of the cross-reference file.
    while ((!fs::exists(dir / "prog.lst") || processState(child.pid()) != 'S') && !child.waitFor(0.001)) {
    }
    ASSERT_FALSE(child.waitFor(0)) << child.standardError();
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

// The images and the symbol file of a stopped run, by a stop signal or one
// that pellux does not handle: neither their temporaries nor the files of
// an earlier run are left.
class StopWithExtraOutputs : public ::testing::TestWithParam<int> {};

TEST_P(StopWithExtraOutputs, LeavesNoImageOrSymbolFile) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", longProgram());
    for (const char* earlier : {"prog.bin", "prog.com", "prog.sym"}) writeWholeFile(dir / earlier, "old");
    OutputFifo listing(dir / "prog.lst");
    Child child(ChildOptions{dir.path(), {"--bin", "--com", "--sym", "prog"}});
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    // Pass 2 is held in a write of the listing, the four outputs open under
    // their temporary names.
    ASSERT_EQ(filesIn(dir.path()).size(), 9u);
    child.signal(GetParam());
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.killedBy(), GetParam());
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.lst"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopWithExtraOutputs, ::testing::Values(SIGTERM, SIGPIPE),
                         [](const auto& test) { return std::string(test.param == SIGTERM ? "TERM" : "PIPE"); });

INSTANTIATE_TEST_SUITE_P(
    Signals, FatalSignalDuringRun, ::testing::Values(SIGPIPE, SIGALRM, SIGUSR1), [](const auto& test) {
        return std::string(test.param == SIGPIPE ? "PIPE" : test.param == SIGALRM ? "ALRM" : "USR1");
    });

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRun, ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const auto& test) {
    return std::string(test.param == SIGINT ? "INT" : test.param == SIGTERM ? "TERM" : "HUP");
});

}  // namespace

namespace {

// A signal that was ignored when pellux started stays ignored: nohup's
// SIGHUP, the SIGINT of a background job of a non-interactive shell.
class IgnoredAtStart : public ::testing::TestWithParam<int> {};

TEST_P(IgnoredAtStart, StaysIgnored) {
    const int signal = GetParam();
    const Complete& complete = completeRun();
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", longProgram());
    OutputFifo listing(dir / "prog.lst");
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal, &ignore, &old);
    Child child(ChildOptions{dir.path(), {"prog"}});
    sigaction(signal, &old, nullptr);
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    child.signal(signal);
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.exitStatus(), 0) << "killed by " << child.killedBy();
    EXPECT_EQ(listing.received(), complete.listing);
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredAtStart, ::testing::Values(SIGINT, SIGHUP, SIGQUIT, SIGTERM),
                         [](const auto& test) {
                             return std::string(strsignal(test.param)).substr(0, 4) + std::to_string(test.param);
                         });

// What the process has read so far (rchar of /proc/PID/io), or -1.
long long bytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// Stops that come while pellux waits somewhere else than between two lines.
// Each wait would last for ever; the first signal must end it.
TEST(StopWhileWaiting, AStalledStandardOutputPipe) {
    ScratchDir dir;
    // An error line whose echo alone is far more than the pipe holds.
    writeWholeFile(dir / "prog.asm", "        FOO     ;" + std::string(300000, 'x') + "\r\n        END\r\n");
    ASSERT_EQ(mkfifo((dir / "out").c_str(), 0644), 0);
    const int reader = open((dir / "out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    ChildOptions options{dir.path(), {"prog"}};
    options.standardOutput = dir / "out";
    Child child(options);
    // Something came, and pellux sleeps: nothing else can make it wait
    // than its write to standard output.
    int unread = 0;
    while ((ioctl(reader, FIONREAD, &unread) != 0 || unread == 0 || processState(child.pid()) != 'S') &&
           !child.waitFor(0.01)) {
    }
    ASSERT_FALSE(child.waitFor(0)) << child.standardError();
    child.signal(SIGINT);
    const bool ended = child.waitFor(30);
    close(reader);
    ASSERT_TRUE(ended) << "the first SIGINT did not end the run";
    EXPECT_EQ(child.killedBy(), SIGINT);
}

TEST(StopWhileWaiting, OpeningAnOutputFifo) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", "        NOP\r\n        END\r\n");
    ASSERT_EQ(mkfifo((dir / "prog.lst").c_str(), 0644), 0);  // no reader: the open waits
    Child child(ChildOptions{dir.path(), {"prog"}});
    // The names are shown just before the listing is created; asleep after
    // that, the run can only be in its open.
    const fs::path out = child.standardOutputPath();
    while ((readWholeFile(out).find("cross-ref") == std::string::npos || processState(child.pid()) != 'S') &&
           !child.waitFor(0.01)) {
    }
    ASSERT_FALSE(child.waitFor(0)) << child.standardError();
    child.signal(SIGINT);
    ASSERT_TRUE(child.waitFor(30));
    EXPECT_EQ(child.killedBy(), SIGINT) << child.standardError();
    EXPECT_EQ(child.standardError(), "");
}

// NUL bytes are dropped; a long run of them, here a terabyte (a sparse
// file, passed over for minutes), must not hide a stop: not after the first
// line, nor before it, where the start-up looks for a first line, nor in a
// file that holds nothing else.
struct NulRun {
    const char* name;
    std::string before;  // the text before the NULs
    std::string after;   // and after them
    int signal;
};

class StopWhileSkipping : public ::testing::TestWithParam<NulRun> {};

TEST_P(StopWhileSkipping, NulBytes) {
    const NulRun& c = GetParam();
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", c.before);
    fs::resize_file(dir / "prog.asm", 1ull << 40);
    if (!c.after.empty()) std::ofstream(dir / "prog.asm", std::ios::binary | std::ios::app) << c.after;
    Child child(ChildOptions{dir.path(), {"prog"}});
    // Well into the NULs: far more read than the first line and a buffer.
    while (bytesRead(child.pid()) < 64ll * 1024 * 1024 && !child.waitFor(0.001)) {
    }
    ASSERT_FALSE(child.waitFor(0)) << child.standardError();
    child.signal(c.signal);
    ASSERT_TRUE(child.waitFor(30)) << "the signal was not seen while NUL bytes were skipped";
    EXPECT_EQ(child.killedBy(), c.signal) << child.standardError();
}

INSTANTIATE_TEST_SUITE_P(StopWhileWaiting, StopWhileSkipping,
                         ::testing::Values(NulRun{"AfterTheFirstLine", "        NOP\r\n", "", SIGINT},
                                           NulRun{"BeforeTheFirstLine", "", "        NOP\r\n        END\r\n", SIGTERM},
                                           NulRun{"InAFileOfNothingElse", "", "", SIGTERM}),
                         [](const auto& test) { return std::string(test.param.name); });

// A write past the file size limit is a failure of the environment, with a
// message, not death by SIGXFSZ.
TEST(StopWhileWaiting, FileSizeLimitIsAWriteFailure) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", longProgram());
    const std::string run =
        "cd '" + dir.path().string() + "' && ulimit -f 100 && '" + PELLUX_BINARY + "' prog > /dev/null 2> err; echo $?";
    std::string status;
    if (FILE* shell = popen(run.c_str(), "r")) {
        char buffer[64] = {};
        if (fgets(buffer, sizeof buffer, shell) != nullptr) status = buffer;
        pclose(shell);
    }
    EXPECT_EQ(status, "2\n");
    EXPECT_EQ(readWholeFile(dir / "err"), "pellux: prog.lst: cannot write: File too large\n");
    EXPECT_LE(fs::file_size(dir / "prog.lst"), 100u * 1024);
}

// The console text is written before the outputs are put in place. A
// reader that went away ends the run by SIGPIPE before that, so no new HEX,
// cross-reference file or page is left (nor an earlier run's); without
// SIGPIPE, a console that cannot be written is a failure like any other:
// the files complete, a message, status 2.
struct UnwritableConsole {
    const char* name;
    bool closedPipe;  // else /dev/full
    bool sigpipeIgnored;
    int killedBy;
    std::string standardError;
};

class ConsoleThatCannotBeWritten : public ::testing::TestWithParam<UnwritableConsole> {};

const std::string kProgramWithEverything = "$CREF   MVI     A,1\r\n        END\r\n";

TEST_P(ConsoleThatCannotBeWritten, LeavesTheOutputsOfACompletedRunOrNone) {
    const UnwritableConsole& c = GetParam();
    ScratchDir complete;
    writeWholeFile(complete / "prog.asm", kProgramWithEverything);
    {
        Child child(ChildOptions{complete.path(), {"--html", "prog"}});
        ASSERT_EQ(child.exitStatus(), 0) << child.standardError();
    }
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kProgramWithEverything);
    writeWholeFile(dir / "prog.hex", ":00000001FF\r\n");  // an earlier run's
    ChildOptions options{dir.path(), {"--html", "prog"}};
    int pipeEnds[2] = {-1, -1};
    if (c.closedPipe) {
        ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
        close(pipeEnds[0]);  // the reader is gone before anything is written
        options.standardOutputDescriptor = pipeEnds[1];
    } else {
        options.standardOutput = "/dev/full";
    }
    struct sigaction wanted {
    }, old{};
    wanted.sa_handler = c.sigpipeIgnored ? SIG_IGN : SIG_DFL;
    sigaction(SIGPIPE, &wanted, &old);
    Child child(options);
    sigaction(SIGPIPE, &old, nullptr);
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.killedBy(), c.killedBy);
    EXPECT_EQ(child.exitStatus(), c.killedBy != 0 ? -1 : 2);
    EXPECT_EQ(child.standardError(), c.standardError);
    if (c.killedBy != 0) {
        // Dead at the first console text, before the listing was made.
        EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm"}));
        return;
    }
    EXPECT_EQ(readWholeFile(dir / "prog.lst"), readWholeFile(complete / "prog.lst"));
    EXPECT_EQ(filesIn(dir.path()), filesIn(complete.path()));
    for (const char* name : {"prog.hex", "prog.crf", "prog.html"})
        EXPECT_EQ(readWholeFile(dir / name), readWholeFile(complete / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, ConsoleThatCannotBeWritten,
                         ::testing::Values(UnwritableConsole{"ClosedPipe", true, false, SIGPIPE, ""},
                                           UnwritableConsole{"ClosedPipeWithSigpipeIgnored", true, true, 0,
                                                             "pellux: standard output: cannot write: Broken pipe\n"},
                                           UnwritableConsole{
                                               "FullDevice", false, false, 0,
                                               "pellux: standard output: cannot write: No space left on device\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

// As pellux --html prog | head -1: the reader takes the banner and goes,
// while pass 2 is held in a write of the listing (a FIFO). The rest of the
// console text then meets the closed pipe, before the outputs are in place.
TEST(ConsoleReaderGoneDuringTheRun, EndsBySigpipeWithNoNewOutputs) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", "$CREF" + longProgram().substr(5));
    writeWholeFile(dir / "prog.hex", ":00000001FF\r\n");  // an earlier run's
    OutputFifo listing(dir / "prog.lst");
    int console[2] = {-1, -1};
    ASSERT_EQ(pipe2(console, O_CLOEXEC), 0);
    ChildOptions options{dir.path(), {"--html", "prog"}};
    options.standardOutputDescriptor = console[1];
    struct sigaction byDefault {
    }, old{};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, &old);
    Child child(options);
    sigaction(SIGPIPE, &old, nullptr);
    close(console[1]);
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    // The banner and the names came before the listing was made.
    char banner[512];
    EXPECT_GT(read(console[0], banner, sizeof banner), 0);
    close(console[0]);
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.killedBy(), SIGPIPE) << child.standardError();
    EXPECT_TRUE(endsWithLineEnd(listing.received()));
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.lst"}));
}

// Ctrl-Z (SIGTSTP) while warnings are held for standard error: they go
// out before the process stops, and only once. The run is held busy, with
// no wait that would send them: after the END of pass 2 the warnings look
// on past it through a terabyte of NUL bytes (a sparse file).
TEST(StopByCtrlZ, WritesTheWarningsHeldBeforeTheProcessStops) {
    std::string source;
    for (int i = 0; i < 10; ++i) source += "        MVI     A,1+2+3\r\n";
    source += "        END\r\n";
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", source);
    fs::resize_file(dir / "prog.asm", 1ull << 40);
    ChildOptions options{dir.path(), {"-W", "prog"}};
    options.ownProcessGroup = true;
    Child child(options);
    // Well into the NULs behind END in pass 2.
    while (bytesRead(child.pid()) < 64ll * 1024 * 1024 && !child.waitFor(0.001)) {
    }
    ASSERT_FALSE(child.waitFor(0)) << child.standardError();
    const fs::path errors = child.standardOutputPath().parent_path() / "stderr";
    child.signal(SIGTSTP);
    while (processState(child.pid()) != 'T' && !child.waitFor(0.001)) {
    }
    ASSERT_EQ(processState(child.pid()), 'T') << "SIGTSTP did not stop the run";
    std::string expected;
    for (int line = 1; line <= 10; ++line)
        expected +=
            "prog.asm:" + std::to_string(line) +
            ": warning: only one operator counts: in 1+2+3 the right term 2+3 is read as 2, so the value is 3 and "
            "+3 is ignored\n";
    EXPECT_EQ(readWholeFile(errors), expected);
    child.signal(SIGCONT);
    child.signal(SIGTERM);
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.killedBy(), SIGTERM);
    EXPECT_EQ(child.standardError(), expected) << "a warning went out twice or not at all";
}

// The warnings held for standard error go out before the run waits for an
// output (a FIFO that the test stops reading) to take more.
TEST(HeldWarnings, GoOutBeforeTheRunWaitsForAnOutput) {
    std::string source;
    for (int i = 0; i < 10; ++i) source += "        MVI     A,1+2+3\r\n";
    for (int i = 0; i < 4000; ++i) source += "        NOP     ; filler\r\n";
    source += "        END\r\n";
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", source);
    OutputFifo listing(dir / "prog.lst");
    Child child(ChildOptions{dir.path(), {"-W", "prog"}});
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    // Asleep in a write of the listing: nothing else makes it wait.
    while (processState(child.pid()) != 'S' && !child.waitFor(0.001)) {
    }
    const std::string held = readWholeFile(child.standardOutputPath().parent_path() / "stderr");
    EXPECT_NE(held.find("prog.asm:10: warning: "), std::string::npos) << held;
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.exitStatus(), 0);
    EXPECT_EQ(child.standardError(), held) << "a warning went out twice or not at all";
}

}  // namespace
