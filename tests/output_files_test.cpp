// The HEX and cross-reference files of the real binary exist only after a
// run that completed: they are written under a temporary name beside their
// target and renamed over it at the end; a run that does not complete
// leaves neither its own nor an earlier run's. Links are written through,
// and a device or FIFO is written in place, never replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include "hardening_child.h"

namespace {

using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::OutputFifo;
using pellux::testing::ScratchDir;
using pellux::testing::readWholeFile;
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
        IncompleteCase{"CrossReferenceCannotBeCreated",
                       [](const fs::path& d) { fs::create_directory(d / "prog.crf"); },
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
