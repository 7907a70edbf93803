// The HEX and cross-reference files of the real binary exist only after a
// run that completed: they are written under a temporary name beside their
// target and renamed over it at the end; a run that does not complete
// leaves neither its own nor an earlier run's. Links are written through,
// and a device or FIFO is written in place, never replaced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "files/posix_files.h"
#include "hardening_child.h"

namespace {

using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::OutputFifo;
using pellux::testing::readWholeFile;
using pellux::testing::ScratchDir;
using pellux::testing::writeWholeFile;
namespace fs = std::filesystem;

const std::string kCrefProgram = "$CREF   MVI     A,1\r\n        END\r\n";
const std::string kHex = ":020000003E01BF\r\n:00000001FF\r\n";
const std::string kCref = "L$CREF,   1\r\n";

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

int runIn(const fs::path& dir, std::vector<std::string> arguments = {"prog"}) {
    Child child(ChildOptions{dir, std::move(arguments)});
    const int status = child.exitStatus();
    EXPECT_TRUE(status == 0 || status == 1 || status == 2) << child.standardError();
    return status;
}

TEST(CompletedRun, ReplacesTheOutputsAndLeavesNoTemporary) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kCrefProgram);
    writeWholeFile(dir / "prog.hex", "an earlier run's HEX file");
    fs::permissions(dir / "prog.hex", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(runIn(dir.path()), 0);
    EXPECT_EQ(readWholeFile(dir / "prog.hex"), kHex);
    EXPECT_EQ(readWholeFile(dir / "prog.crf"), kCref);
    EXPECT_EQ(fs::status(dir / "prog.hex").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the replaced file's mode is kept";
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.crf", "prog.hex", "prog.lst"}));
}

TEST(CompletedRun, WithErrorsStillLeavesItsWholeHexFile) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", "        MVI     A\r\n        END\r\n");
    EXPECT_EQ(runIn(dir.path()), 1);
    EXPECT_EQ(readWholeFile(dir / "prog.hex"), ":020000003E00C0\r\n:00000001FF\r\n");
}

TEST(CompletedRun, WritesThroughSymbolicLinksThatStayLinks) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kCrefProgram);
    fs::create_directory(dir / "out");
    writeWholeFile(dir / "out" / "old.hex", "old");
    fs::create_symlink("out/old.hex", dir / "prog.hex");
    fs::create_symlink("out/new.crf", dir / "prog.crf");  // dangling
    EXPECT_EQ(runIn(dir.path()), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "prog.hex"));
    EXPECT_TRUE(fs::is_symlink(dir / "prog.crf"));
    EXPECT_EQ(readWholeFile(dir / "out" / "old.hex"), kHex);
    EXPECT_EQ(readWholeFile(dir / "out" / "new.crf"), kCref);
    EXPECT_EQ(filesIn(dir / "out"), (std::set<std::string>{"new.crf", "old.hex"}));
}

// As root a rename over /dev/null would make it a regular file.
TEST(CompletedRun, WritesDevicesAndFifosInPlace) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kCrefProgram);
    fs::create_symlink("/dev/null", dir / "prog.hex");
    fs::create_symlink("/dev/null", dir / "prog.lst");  // several outputs may share a device
    OutputFifo crossReference(dir / "prog.crf");
    Child child(ChildOptions{dir.path(), {"prog"}});
    ASSERT_TRUE(crossReference.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    ASSERT_TRUE(crossReference.readToEnd());
    EXPECT_EQ(child.exitStatus(), 0) << child.standardError();
    EXPECT_EQ(crossReference.received(), kCref);
    EXPECT_TRUE(fs::is_fifo(dir / "prog.crf"));
    EXPECT_TRUE(fs::is_symlink(dir / "prog.hex"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.crf", "prog.hex", "prog.lst"}));
}

struct IncompleteCase {
    std::string name;
    std::function<void(const fs::path&)> arrange;
    std::string error;
};

void PrintTo(const IncompleteCase& c, std::ostream* out) { *out << c.name; }

class IncompleteRun : public ::testing::TestWithParam<IncompleteCase> {};

TEST_P(IncompleteRun, LeavesNoHexOrCrossReferenceFile) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kCrefProgram);
    writeWholeFile(dir / "prog.hex", kHex);  // an earlier run's
    GetParam().arrange(dir.path());
    const std::set<std::string> before = filesIn(dir.path());
    Child child(ChildOptions{dir.path(), {"prog"}});
    EXPECT_EQ(child.exitStatus(), 2);
    EXPECT_EQ(child.standardError(), GetParam().error);
    std::set<std::string> left = filesIn(dir.path());
    EXPECT_FALSE(left.count("prog.hex"));
    for (const std::string& name : left) EXPECT_TRUE(before.count(name) || name == "prog.lst") << name;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, IncompleteRun,
    ::testing::Values(
        // In pass 1: line 1 cannot open the cross-reference file.
        IncompleteCase{"CrossReferenceCannotBeCreated", [](const fs::path& d) { fs::create_directory(d / "prog.crf"); },
                       "pellux: prog.crf: cannot create: Is a directory\n"},
        // When the files are closed: the listing does not fit.
        IncompleteCase{"ListingCannotBeWritten",
                       [](const fs::path& d) {
                           writeWholeFile(d / "prog.crf", kCref);
                           fs::create_symlink("/dev/full", d / "prog.lst");
                       },
                       "pellux: prog.lst: cannot write: No space left on device\n"},
        IncompleteCase{"SourceHoldsNoLine", [](const fs::path& d) { writeWholeFile(d / "prog.asm", ""); },
                       "pellux: prog.asm: cannot assemble: the file holds no line\n"}),
    [](const auto& test) { return test.param.name; });

TEST(IncompleteRun, AnEarlierCrossReferenceFileGoesToo) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kCrefProgram);
    writeWholeFile(dir / "prog.crf", kCref);
    fs::create_symlink("/dev/full", dir / "prog.lst");
    EXPECT_EQ(runIn(dir.path()), 2);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"prog.asm", "prog.lst"}));
}

}  // namespace

namespace {

// An output that exists and that the user may not write is refused before
// anything is written, whichever output it is: as root, run as a second
// user, to whom the test's files are read-only.
class ReadOnlyOutput : public ::testing::TestWithParam<std::string> {};

TEST_P(ReadOnlyOutput, IsRefusedAndKeptAsItWas) {
    const std::string output = "prog" + GetParam();
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kCrefProgram);
    writeWholeFile(dir / output, "an earlier run's");
    fs::permissions(dir / output, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.path(), fs::perms::all);  // the folder is no hindrance
    const std::set<std::string> before = filesIn(dir.path());
    ChildOptions options{dir.path(), {"--html", "prog"}};
    if (geteuid() == 0) options.userId = 65534;
    Child child(options);
    if (child.exitStatus() == pellux::testing::kCannotBecomeUser) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(child.exitStatus(), 2);
    EXPECT_EQ(child.standardError(), "pellux: " + output + ": cannot create: Permission denied\n");
    EXPECT_EQ(readWholeFile(dir / output), "an earlier run's");
    EXPECT_EQ(filesIn(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(EveryOutput, ReadOnlyOutput, ::testing::Values(".lst", ".hex", ".crf", ".html"),
                         [](const auto& test) { return test.param.substr(1); });

// A live run's temporary is locked, so that no other run takes it for a
// stale one: the run is held in the write of its listing (a FIFO), which
// it sends when it closes its files, with the HEX file not yet renamed.
TEST(LiveTemporary, IsLockedWhileTheRunLives) {
    ScratchDir dir;
    std::string source;
    for (int i = 0; i < 300; ++i) source += "        MVI     A,1\r\n";
    writeWholeFile(dir / "prog.asm", source + "        END\r\n");
    OutputFifo listing(dir / "prog.lst");
    Child child(ChildOptions{dir.path(), {"prog"}});
    ASSERT_TRUE(listing.readSome([&child] { return child.waitFor(0); })) << child.standardError();
    std::vector<std::string> temporaries;
    for (const std::string& name : filesIn(dir.path()))
        if (name.rfind(".prog.hex.", 0) == 0) temporaries.push_back(name);
    ASSERT_EQ(temporaries.size(), 1u);
    const int fd = open((dir / temporaries[0]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(fd);
    ASSERT_TRUE(listing.readToEnd());
    EXPECT_EQ(child.exitStatus(), 0) << child.standardError();
    EXPECT_FALSE(fs::exists(dir / temporaries[0]));
}

// Temporaries left by a run that was killed outright (SIGKILL) go at the
// start of the next run: only the user's own unlocked regular files named
// as the temporaries of its outputs.
TEST(StaleTemporaries, OnlyUnlockedOnesOfTheRunsOwnOutputsGo) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kCrefProgram);
    fs::create_directory(dir / "out");
    fs::create_symlink("out/real.hex", dir / "prog.hex");
    const std::set<std::string> stale = {".prog.crf.Ab3dE9", ".prog.html.zZ09aQ"};
    const std::set<std::string> kept = {
        ".prog.crf.Held42",   // locked below, as by a live run
        ".prog.crf.Ab3dE",    // not six random characters
        ".prog.crf.Ab3dE9x",  //
        ".prog.crf.Ab-dE9",   //
        ".prog.lst.Ab3dE9",   // the listing is written in place
        ".other.crf.Ab3dE9",  // another output's
        ".prog.crf.Fifo01",   // not a regular file
        ".prog.crf.Dir001",   //
        ".prog.crf.Link01",   // a link, to the victim
        "victim",
    };
    for (const std::string& name : stale) writeWholeFile(dir / name, "stale");
    for (const std::string& name : kept) writeWholeFile(dir / name, "kept");
    writeWholeFile(dir / "out" / ".real.hex.Ab3dE9", "stale");  // beside the file the link reaches
    fs::remove(dir / ".prog.crf.Fifo01");
    mkfifo((dir / ".prog.crf.Fifo01").c_str(), 0644);
    fs::remove(dir / ".prog.crf.Dir001");
    fs::create_directory(dir / ".prog.crf.Dir001");
    fs::remove(dir / ".prog.crf.Link01");
    fs::create_symlink("victim", dir / ".prog.crf.Link01");
    std::set<std::string> expected = kept;
    if (geteuid() == 0) {  // another user's is never removed
        writeWholeFile(dir / ".prog.crf.Nobody", "kept");
        ASSERT_EQ(chown((dir / ".prog.crf.Nobody").c_str(), 65534, 65534), 0);
        expected.insert(".prog.crf.Nobody");
    }
    const int held = open((dir / ".prog.crf.Held42").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(runIn(dir.path(), {"--html", "prog"}), 0);
    close(held);
    expected.insert({"prog.asm", "prog.lst", "prog.hex", "prog.crf", "prog.html", "out"});
    EXPECT_EQ(filesIn(dir.path()), expected);
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{"real.hex"});
    for (const std::string& name : kept) {
        if (name == ".prog.crf.Fifo01" || name == ".prog.crf.Dir001") continue;
        EXPECT_EQ(readWholeFile(dir / name), "kept") << name;
    }
}

}  // namespace

namespace {

// /dev/stdout on a pipe is a link of /proc to "pipe:[N]", which names no
// path: it is followed as the kernel follows it, and written in place.
TEST(ProcLink, ToAPipeIsWrittenInPlace) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    pellux::PosixFileSystem files;
    for (const bool replacing : {false, true}) {
        auto sink = replacing ? files.createReplacing(name) : files.createForWriting(name);
        sink->write("out", 3);
        sink->commit();
        char back[8] = {};
        EXPECT_EQ(read(ends[0], back, sizeof back), 3);
        EXPECT_EQ(std::string(back), "out");
    }
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
