// Both passes must read the same text. A source written to while pass 1
// reads it, between the passes or while pass 2 reads it would give a
// listing that shows one program and code that holds another: the run
// stops instead, as a failure of its environment, and leaves no HEX file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "hardening_child.h"
#include "support/run_in_memory.h"

namespace {

using pellux::AssemblyState;
using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::MemoryRun;
using pellux::testing::OutputFifo;
using pellux::testing::readWholeFile;
using pellux::testing::ScratchDir;
using pellux::testing::writeWholeFile;
namespace fs = std::filesystem;

const char* const kProgram = "X       EQU     5\n        MVI     A,X\n        END\n";
const char* const kChanged = "X       EQU     7\n        MVI     A,X\n        END\n";
const char* const kChangedMessage = "pellux: prog.asm: cannot assemble: it changed during the assembly\n";

struct Change {
    const char* when;
    int pass;
    std::uint64_t afterLine;
    const char* newText;
    bool stops;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.when; }

class SourceChangedDuringTheRun : public ::testing::TestWithParam<Change> {};

TEST_P(SourceChangedDuringTheRun, StopsTheRunUnlessTheTextIsTheSame) {
    const Change& change = GetParam();
    MemoryRun run;
    run.files.files["prog.asm"] = kProgram;
    run.files.files["prog.hex"] = ":00000001FF\r\n";  // an earlier run's
    run.observer = [&](const AssemblyState& state) {
        if (state.run.pass == change.pass && state.run.physicalLine == change.afterLine)
            run.files.files["prog.asm"] = change.newText;
    };
    run.run({"prog"});
    if (change.stops) {
        EXPECT_EQ(run.outcome.exitStatus, 2);
        EXPECT_EQ(run.standardError, kChangedMessage);
        EXPECT_EQ(run.files.files.count("prog.hex"), 0u);
    } else {
        EXPECT_EQ(run.outcome.exitStatus, 0) << run.standardError;
        EXPECT_EQ(run.standardError, "");
        EXPECT_EQ(run.hex().substr(0, 13), ":020000003E05") << run.hex();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, SourceChangedDuringTheRun,
                         ::testing::Values(Change{"InPass1", 1, 1, kChanged, true},
                                           Change{"InPass2", 2, 1, kChanged, true},
                                           Change{"AtTheLastLine", 2, 3, kChanged, true},
                                           Change{"ToTheSameText", 1, 1, kProgram, false}),
                         [](const ::testing::TestParamInfo<Change>& change) { return std::string(change.param.when); });

// The real file, as an editor that writes in place saves it: same length
// and inode, so that only its times tell. The file's clock ticks coarsely, so
// the test sets a modification time of its own rather than hope that the
// tick has passed since the file was made.
void rewriteInPlace(const fs::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    const struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 3600, 0}};
    ASSERT_EQ(::futimens(fd, later), 0);
    ::close(fd);
}

TEST(SourceChangedUnderTheRealBinary, WhilePass1WaitsStopsTheRun) {
    ScratchDir dir;
    const std::string program = std::string("$CREF") + (kProgram + 5);
    writeWholeFile(dir / "prog.asm", program);
    writeWholeFile(dir / "prog.hex", ":00000001FF\r\n");
    // Pass 1 opens the cross-reference file at its first line and waits
    // there until the FIFO has a reader.
    ASSERT_EQ(mkfifo((dir / "prog.crf").c_str(), 0644), 0);
    Child child(ChildOptions{dir.path(), {"prog"}});
    while (!fs::exists(dir / "prog.lst") && !child.waitFor(0.001)) {
    }
    std::string changed = program;
    changed[program.find('5')] = '7';
    rewriteInPlace(dir / "prog.asm", changed);
    const int reader = ::open((dir / "prog.crf").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(child.waitFor(60));
    ::close(reader);
    EXPECT_EQ(child.exitStatus(), 2);
    EXPECT_EQ(child.standardError(), kChangedMessage);
    EXPECT_FALSE(fs::exists(dir / "prog.hex"));
}

TEST(SourceChangedUnderTheRealBinary, WhilePass2ReadsStopsTheRun) {
    ScratchDir dir;
    std::string program;
    for (int i = 0; i < 10000; ++i) program += "        MVI     A,1\r\n        NOP\r\n";
    program += "        END\r\n";
    writeWholeFile(dir / "prog.asm", program);
    OutputFifo listing(dir / "prog.lst");
    Child child(ChildOptions{dir.path(), {"prog"}});
    // Pass 2 is held in a write of the listing.
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    std::string changed = program;
    changed[program.rfind('1')] = '2';
    rewriteInPlace(dir / "prog.asm", changed);
    ASSERT_TRUE(listing.readToEnd());
    ASSERT_TRUE(child.waitFor(60));
    EXPECT_EQ(child.exitStatus(), 2);
    EXPECT_EQ(child.standardError(), kChangedMessage);
    EXPECT_FALSE(fs::exists(dir / "prog.hex"));
}

}  // namespace
