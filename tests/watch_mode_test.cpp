// pellux --watch as a real process on real files: each save is made once
// the line of the run before has come on standard output (a pipe), so the
// saves themselves drive it. A run is held in pass 2 by a listing that is a
// FIFO the test stops reading.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "hardening_child.h"
#include "process_probe.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::processIn;
using pellux::testing::processState;
using pellux::testing::readWholeFile;
using pellux::testing::ScratchDir;
using pellux::testing::shellQuoted;
using pellux::testing::TmuxSession;
using pellux::testing::writeWholeFile;

const std::string kGood = "        MVI     A,1\r\n        END\r\n";
const std::string kFaulty = "        FOO\r\n        MVI     A,2\r\n        END\r\n";
const std::string kLonger = "        LXI     H,1234H\r\n        NOP\r\n        END\r\n";

// A listing far longer than the FIFO holds: n one-byte statements.
std::string longProgram(int n, const std::string& extra = "") {
    std::string text;
    for (int i = 0; i < n; ++i) text += "        NOP     ; filler\r\n";
    return text + extra + "        END\r\n";
}

// The outputs a plain run with these options makes of the text, by name.
std::map<std::string, std::string> plainOutputs(const std::string& source,
                                                const std::vector<std::string>& options = {}) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", source);
    ChildOptions child{dir.path(), options};
    child.arguments.push_back("prog");
    Child(child).wait();
    std::map<std::string, std::string> outputs;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename() != "prog.asm") outputs[entry.path().filename()] = readWholeFile(entry.path());
    return outputs;
}

std::string plainHex(const std::string& source) { return plainOutputs(source)["prog.hex"]; }

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// A FIFO in place of the listing that never ends (the test holds a writer
// too) and holds one page: the run waits in a write until it is drained.
class ListingFifo {
public:
    explicit ListingFifo(const fs::path& path) {
        if (mkfifo(path.c_str(), 0644) != 0) std::abort();
        reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        holder_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader_ < 0 || holder_ < 0 || fcntl(reader_, F_SETPIPE_SZ, 4096) < 0) std::abort();
    }
    ~ListingFifo() {
        close(reader_);
        close(holder_);
    }
    int descriptor() const { return reader_; }
    // Reads all that waits; the number of bytes.
    std::size_t drain() {
        std::size_t total = 0;
        char buffer[4096];
        for (ssize_t got; (got = read(reader_, buffer, sizeof buffer)) > 0;) total += static_cast<std::size_t>(got);
        return total;
    }
    // Drains what comes within 50 ms.
    void drainWhenReady() {
        struct pollfd readable {
            reader_, POLLIN, 0
        };
        if (poll(&readable, 1, 50) == 1) drain();
    }
    // Waits until the run wrote something; false after a minute.
    bool waitForBytes() {
        struct pollfd readable {
            reader_, POLLIN, 0
        };
        return poll(&readable, 1, 60000) == 1;
    }

private:
    int reader_ = -1;
    int holder_ = -1;
};

// The run's standard output, a pipe read a line at a time.
class OutputLines {
public:
    OutputLines() {
        if (pipe2(fds_, O_CLOEXEC) != 0) std::abort();
    }
    ~OutputLines() {
        close(fds_[0]);
        closeWriteEnd();
    }
    int writeEnd() const { return fds_[1]; }
    // Once the child has its copy.
    void closeWriteEnd() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }
    // The next line without its "\n": waits for it (a minute at most),
    // draining the FIFO meanwhile when given. Empty at the end.
    std::string next(ListingFifo* listing = nullptr) {
        for (int rounds = 0; buffered_.find('\n') == std::string::npos && rounds < 1200; ++rounds) {
            struct pollfd ready[2] = {{fds_[0], POLLIN, 0}, {listing ? listing->descriptor() : -1, POLLIN, 0}};
            if (poll(ready, 2, 50) < 0) continue;
            if (listing) listing->drain();
            if ((ready[0].revents & (POLLIN | POLLHUP)) == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds_[0], buffer, sizeof buffer);
            if (got <= 0) break;
            buffered_.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t end = buffered_.find('\n');
        if (end == std::string::npos) return std::exchange(buffered_, {});
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
    }
    // A line or part of one is there to read now.
    bool waiting() const {
        struct pollfd ready {
            fds_[0], POLLIN, 0
        };
        return !buffered_.empty() || poll(&ready, 1, 0) == 1;
    }

private:
    int fds_[2] = {-1, -1};
    std::string buffered_;
};

// The watch of a pellux process seen from outside, through a copy of its
// inotify descriptor: idle once it has taken every event it was sent and
// sleeps, so whatever an event made it do is done.
class WatchProbe {
public:
    explicit WatchProbe(pid_t pid) : pid_(pid) {
        const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
            std::error_code ignored;
            if (fs::read_symlink(entry.path(), ignored) != "anon_inode:inotify") continue;
            const int target = std::stoi(entry.path().filename().string());
            inotify_ = static_cast<int>(syscall(SYS_pidfd_getfd, process, target, 0));
        }
        if (process >= 0) close(process);
    }
    ~WatchProbe() {
        if (inotify_ >= 0) close(inotify_);
    }
    bool found() const { return inotify_ >= 0; }
    // Waits until idle; false after a minute.
    bool waitUntilIdle() const {
        return TmuxSession::waitUntil(
            [this] {
                int queued = -1;
                return ioctl(inotify_, FIONREAD, &queued) == 0 && queued == 0 && processState(pid_) == 'S';
            },
            60);
    }

private:
    pid_t pid_;
    int inotify_ = -1;
};

// The line of a run, its time left out: "prog.asm: 0 errors, 2 bytes".
std::string withoutTime(const std::string& line) {
    static const std::regex time(", [0-9]+ ms$");
    return std::regex_search(line, time) ? std::regex_replace(line, time, "") : "no time in: " + line;
}

class WatchMode : public ::testing::Test {
protected:
    // pellux --watch prog in the scratch folder, its output in lines_.
    void start(const std::vector<std::string>& options = {}) {
        ChildOptions child{dir_.path(), options};
        child.arguments.insert(child.arguments.begin(), "--watch");
        child.arguments.push_back("prog");
        child.standardOutputDescriptor = lines_.writeEnd();
        child_ = std::make_unique<Child>(child);
        lines_.closeWriteEnd();
    }
    // Ctrl-C between runs: the process dies by it, no line after.
    void interrupt() {
        child_->signal(SIGINT);
        ASSERT_TRUE(child_->waitFor(60));
        EXPECT_EQ(child_->killedBy(), SIGINT) << child_->standardError();
        EXPECT_EQ(lines_.next(), "");
    }
    void save(const std::string& text) { writeWholeFile(dir_ / "prog.asm", text); }

    ScratchDir dir_;
    OutputLines lines_;
    std::unique_ptr<Child> child_;
};

// Saves in a row; after each line, the outputs (the page and the
// cross-reference file too) are those of a plain run.
TEST_F(WatchMode, EachSaveAssemblesAgainAnErrorRunThenAFixedOne) {
    struct Save {
        std::string text;
        std::string line;
    };
    const std::vector<Save> saves = {{"$CREF" + kGood.substr(5), "prog.asm: 0 errors, 2 bytes"},
                                     {kFaulty, "prog.asm: 1 error, 2 bytes"},
                                     {"$CREF" + kLonger.substr(5), "prog.asm: 0 errors, 4 bytes"}};
    save(saves[0].text);
    start({"--html"});
    for (std::size_t i = 0; i < saves.size(); ++i) {
        if (i > 0) save(saves[i].text);
        EXPECT_EQ(withoutTime(lines_.next()), saves[i].line);
        for (const auto& [name, text] : plainOutputs(saves[i].text, {"--html"}))
            EXPECT_EQ(readWholeFile(dir_ / name), text) << name << " after save " << i;
    }
    interrupt();
    const std::set<std::string> outputs = {"prog.asm", "prog.crf", "prog.hex", "prog.html", "prog.lst"};
    EXPECT_EQ(filesIn(dir_.path()), outputs);
    EXPECT_EQ(readWholeFile(dir_ / "prog.hex"), plainHex(saves.back().text));
    // The faulty run's error, on standard error as -q gives it.
    EXPECT_EQ(child_->standardError(), "prog.asm:1: error: Syntax Error: FOO unknown op-code\n");
}

// An editor that writes a new file and renames it over the old one: the
// name is followed, not the file first watched, again and again.
TEST_F(WatchMode, FollowsANewFileRenamedOverTheOld) {
    save(kGood);
    start();
    EXPECT_EQ(withoutTime(lines_.next()), "prog.asm: 0 errors, 2 bytes");
    for (const std::string& text : {kLonger, kGood, kLonger}) {
        writeWholeFile(dir_ / "prog.asm.new", text);
        fs::rename(dir_ / "prog.asm.new", dir_ / "prog.asm");
        EXPECT_EQ(withoutTime(lines_.next()),
                  "prog.asm: 0 errors, " + std::string(text == kGood ? "2" : "4") + " bytes");
        EXPECT_EQ(readWholeFile(dir_ / "prog.hex"), plainHex(text));
    }
    interrupt();
}

// Written in two pieces with the file held open in between: nothing runs
// until the writer closes it, and then the whole text is assembled once.
TEST_F(WatchMode, AssemblesAHalfWrittenSaveOnceItIsComplete) {
    save(kGood);
    start();
    EXPECT_EQ(withoutTime(lines_.next()), "prog.asm: 0 errors, 2 bytes");
    const int fd = open((dir_ / "prog.asm").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const WatchProbe probe(child_->pid());
    ASSERT_TRUE(probe.found());
    const std::size_t half = 12;  // inside the LXI line
    ASSERT_EQ(write(fd, kLonger.data(), half), static_cast<ssize_t>(half));
    ASSERT_TRUE(probe.waitUntilIdle());
    EXPECT_FALSE(lines_.waiting()) << "a run began before the file was complete";
    ASSERT_EQ(write(fd, kLonger.data() + half, kLonger.size() - half), static_cast<ssize_t>(kLonger.size() - half));
    ASSERT_TRUE(probe.waitUntilIdle());
    EXPECT_FALSE(lines_.waiting()) << "a run began before the file was complete";
    close(fd);
    EXPECT_EQ(withoutTime(lines_.next()), "prog.asm: 0 errors, 4 bytes");
    EXPECT_EQ(readWholeFile(dir_ / "prog.hex"), plainHex(kLonger));
    interrupt();
}

// A save while pass 2 is held in a write of the listing: the run ends at
// the next line without a line of its own, and the new text is assembled.
TEST_F(WatchMode, ASaveDuringARunStartsItAgain) {
    const std::string first = longProgram(20000);
    const std::string second = longProgram(20000, "        MVI     A,1\r\n");
    save(first);
    ListingFifo listing(dir_ / "prog.lst");
    start();
    ASSERT_TRUE(listing.waitForBytes());
    save(second);
    EXPECT_EQ(withoutTime(lines_.next(&listing)), "prog.asm: 0 errors, 20002 bytes");
    EXPECT_EQ(readWholeFile(dir_ / "prog.hex"), plainHex(second));
    interrupt();
}

// Ctrl-C while the second run is held in pass 2: its temporaries go, and
// the HEX file of the first run stays.
TEST_F(WatchMode, CtrlCDuringARunKeepsTheOutputsOfTheRunBefore) {
    const std::string first = longProgram(20000);
    save(first);
    ListingFifo listing(dir_ / "prog.lst");
    start();
    EXPECT_EQ(withoutTime(lines_.next(&listing)), "prog.asm: 0 errors, 20000 bytes");
    listing.drain();
    save(longProgram(20000, "        MVI     A,1\r\n"));
    ASSERT_TRUE(listing.waitForBytes());
    ASSERT_GT(filesIn(dir_.path()).size(), 3u) << "no temporary of the second run";
    child_->signal(SIGINT);
    while (!child_->waitFor(0)) listing.drainWhenReady();
    EXPECT_EQ(child_->killedBy(), SIGINT) << child_->standardError();
    EXPECT_EQ(lines_.next(), "");
    EXPECT_EQ(filesIn(dir_.path()), (std::set<std::string>{"prog.asm", "prog.hex", "prog.lst"}));
    EXPECT_EQ(readWholeFile(dir_ / "prog.hex"), plainHex(first));
}

// The temporaries of a watch killed outright (SIGKILL), the listing's as
// well, are removed by the next watch of those outputs; the earlier
// outputs stay until a run completes.
TEST_F(WatchMode, RemovesTheTemporariesOfAKilledWatch) {
    save(kGood);
    writeWholeFile(dir_ / ".prog.lst.AbC123", "half a listing");
    writeWholeFile(dir_ / ".prog.hex.XyZ789", ":10");
    start();
    EXPECT_EQ(withoutTime(lines_.next()), "prog.asm: 0 errors, 2 bytes");
    interrupt();
    EXPECT_EQ(filesIn(dir_.path()), (std::set<std::string>{"prog.asm", "prog.hex", "prog.lst"}));
}

// The folder of the source removed: nothing can be saved there any more.
TEST_F(WatchMode, EndsWhenTheFolderGoesAway) {
    const fs::path folder = dir_ / "src";
    fs::create_directory(folder);
    writeWholeFile(folder / "prog.asm", kGood);
    ChildOptions options{dir_.path(), {"--watch", "src/prog"}};
    options.standardOutputDescriptor = lines_.writeEnd();
    Child child(options);
    lines_.closeWriteEnd();
    EXPECT_EQ(withoutTime(lines_.next()), "src/prog.asm: 0 errors, 2 bytes");
    fs::remove_all(folder);
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.exitStatus(), 2);
    EXPECT_EQ(child.standardError(), "pellux: src: cannot watch: the folder was removed or moved\n");
}

// In a terminal, watch mode writes plain lines and leaves the terminal's
// settings alone; Ctrl-C ends it as an interrupted command (130).
TEST(WatchModeInATerminal, CtrlCLeavesTheTerminalAsItWas) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kGood);
    TmuxSession session(dir.path(), "PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i");
    session.typeLine("stty -a > before; echo READY");
    ASSERT_TRUE(session.waitForText("READY"));
    session.typeLine("SOURCE_DATE_EPOCH=0 " + shellQuoted(PELLUX_BINARY) + " --watch prog");
    ASSERT_TRUE(session.waitForText("prog.asm: 0 errors, 2 bytes, "));
    EXPECT_EQ(session.display("#{cursor_flag} #{scroll_region_upper} #{scroll_region_lower}"), "1 0 24");
    session.sendKeys("C-c");
    // Asked once it has ended: the shell drops the rest of a command line
    // that Ctrl-C ended.
    ASSERT_TRUE(TmuxSession::waitUntil([&] { return processIn(dir.path(), "pellux") == -1; }));
    session.typeLine("echo status=$?");
    EXPECT_TRUE(session.waitForText("status=130"));
    session.typeLine("stty -a > after; echo DONE");
    ASSERT_TRUE(session.waitForText("DONE"));
    EXPECT_EQ(readWholeFile(dir / "after"), readWholeFile(dir / "before"));
    EXPECT_EQ(session.display("#{cursor_flag} #{scroll_region_upper} #{scroll_region_lower}"), "1 0 24");
}

}  // namespace
