// Failures of the environment, with the real binary on real files: each ends
// the run with one line on standard error naming the file and the cause,
// exit status 2, and the source exactly as it was.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "hardening_child.h"

namespace {

using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::readWholeFile;
using pellux::testing::ScratchDir;
using pellux::testing::writeWholeFile;
namespace fs = std::filesystem;

const std::string kProgram = "        MVI     A,1\r\n        END\r\n";
// The cases in which writing prog.crf must fail use this source, whose $CREF asks for the
// cross-reference file.
const std::string kCrefProgram = "$CREF   MVI     A,1\r\n        END\r\n";
constexpr int kNobody = 65534;

// The cases fill this aggregate by position and leave out trailing members that keep their
// defaults. A new member therefore belongs at the end, with a default of its own.
struct FailureCase {
    // Also becomes the suffix of the test's name, so it must be unique within its suite and made
    // of letters, digits and underscores.
    std::string name;
    // Lays out the directory; the source is written first unless empty.
    std::function<void(const fs::path&)> arrange;
    // Compared for equality, so an extra line or a missing line end fails the case.
    std::string error;  // the whole of standard error
    // Given without an extension, it makes the program look for prog.asm. ListingByName passes
    // prog.lst instead, so that the source already has the listing's name.
    std::string argument = "prog";
    // Empty when arrange itself puts something other than a plain file under the source's name;
    // the comparison of the source afterwards is then left out too.
    std::string sourceName = "prog.asm";
    std::string source = kProgram;
    bool asOtherUser = false;  // permission bits do not stop root
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// Runs one case: lay out a fresh directory, run the binary in it, compare status and standard
// error, then read the source back. It has to return void, because GTEST_SKIP leaves the function
// with a plain return.
void checkFailure(const FailureCase& c) {
    ScratchDir dir;
    if (!c.sourceName.empty()) writeWholeFile(dir / c.sourceName, c.source);
    // Comes after the source is written, since some cases link to that file or take away its
    // permissions.
    c.arrange(dir.path());
    ChildOptions options{dir.path(), {c.argument}};
    // Only root can change to another user, and only root needs to: for an ordinary user the
    // permission bits already hold.
    if (c.asOtherUser && geteuid() == 0) options.userId = kNobody;
    Child child(options);
    // The child reports a failed change of user through a status of its own, which must be tested
    // before the expectations below or it would count as a wrong exit status.
    if (child.exitStatus() == pellux::testing::kCannotBecomeUser) GTEST_SKIP() << "cannot run as another user";

    EXPECT_EQ(child.exitStatus(), 2);
    EXPECT_EQ(child.standardError(), c.error);
    // A case may have removed write permission from the directory, and without it an ordinary user
    // cannot delete the entries inside.
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    std::error_code regular;
    if (!c.sourceName.empty() && fs::is_regular_file(dir / c.sourceName, regular)) {
        // SourceIsUnreadable leaves the file with no permission bits, so the owner's read bit has
        // to return before the contents can be compared.
        fs::permissions(dir / c.sourceName, fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(readWholeFile(dir / c.sourceName), c.source) << "the source changed";
    }
}

// Holds no state; it only gives the four groups of cases below one common test body.
class RealFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RealFileFailure, IsOneLineOnStandardErrorAndLeavesTheSource) { checkFailure(GetParam()); }

// For cases that need only the source file. checkFailure calls arrange unconditionally, and
// calling an empty std::function would throw.
auto nothing = [](const fs::path&) {};

// /dev/full can be opened but refuses each write with "No space left on device", so those cases
// reach "cannot write", while a directory or a link loop under the output's name already fails at
// "cannot create".
INSTANTIATE_TEST_SUITE_P(
    Outputs, RealFileFailure,
    ::testing::Values(
        FailureCase{"ListingNameIsADirectory", [](const fs::path& d) { fs::create_directory(d / "prog.lst"); },
                    "pellux: prog.lst: cannot create: Is a directory\n"},
        FailureCase{"HexNameIsADirectory", [](const fs::path& d) { fs::create_directory(d / "prog.hex"); },
                    "pellux: prog.hex: cannot create: Is a directory\n"},
        FailureCase{"CrossReferenceNameIsADirectory", [](const fs::path& d) { fs::create_directory(d / "prog.crf"); },
                    "pellux: prog.crf: cannot create: Is a directory\n", "prog", "prog.asm", kCrefProgram},
        FailureCase{"ListingOnAFullDisk", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "prog.lst"); },
                    "pellux: prog.lst: cannot write: No space left on device\n"},
        FailureCase{"HexOnAFullDisk", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "prog.hex"); },
                    "pellux: prog.hex: cannot write: No space left on device\n"},
        FailureCase{"CrossReferenceOnAFullDisk",
                    [](const fs::path& d) { fs::create_symlink("/dev/full", d / "prog.crf"); },
                    "pellux: prog.crf: cannot write: No space left on device\n", "prog", "prog.asm", kCrefProgram},
        FailureCase{"ListingInAReadOnlyDirectory",
                    [](const fs::path& d) {
                        // Read and execute without write: the other user can enter the directory
                        // and open the source, but cannot add prog.lst to it.
                        fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
                    },
                    "pellux: prog.lst: cannot create: Permission denied\n", "prog", "prog.asm", kProgram, true},
        FailureCase{"ListingIsASymbolicLinkLoop",
                    [](const fs::path& d) {
                        // Each link names the other, so resolving prog.lst never reaches a file
                        // and the system gives up with an error.
                        fs::create_symlink("loop", d / "prog.lst");
                        fs::create_symlink("prog.lst", d / "loop");
                    },
                    "pellux: prog.lst: cannot create: Too many levels of symbolic links\n"}),
    [](const auto& test) { return test.param.name; });

// A source must be a regular file with at least one line. In the case with 1000 NULs, the END
// after the \x1A byte does not count as a line. The FIFO has no writer, so an ordinary blocking
// open would wait forever, and /dev/zero has no end; the expected message shows that the run gets
// stuck on neither.
INSTANTIATE_TEST_SUITE_P(
    Sources, RealFileFailure,
    ::testing::Values(
        FailureCase{"SourceIsADirectory", [](const fs::path& d) { fs::create_directory(d / "prog.asm"); },
                    "pellux: prog.asm: cannot open: Is a directory\n", "prog", ""},
        FailureCase{"SourceIsUnreadable", [](const fs::path& d) { fs::permissions(d / "prog.asm", fs::perms::none); },
                    "pellux: prog.asm: cannot open: Permission denied\n", "prog", "prog.asm", kProgram, true},
        FailureCase{"SourceIsEmpty", nothing, "pellux: prog.asm: cannot assemble: the file holds no line\n", "prog",
                    "prog.asm", ""},
        FailureCase{"SourceHoldsOnlyNulsAndEndOfText", nothing,
                    "pellux: prog.asm: cannot assemble: the file holds no line\n", "prog", "prog.asm",
                    std::string(1000, '\0') + "\x1A        END\r\n"},
        FailureCase{"SourceIsASymbolicLinkLoop",
                    [](const fs::path& d) { fs::create_symlink("prog.asm", d / "prog.asm"); },
                    "pellux: prog.asm: cannot open: Too many levels of symbolic links\n", "prog", ""},
        // Pass 2 reads the source again: a pipe or a device is refused at once.
        FailureCase{"SourceIsAFifo", [](const fs::path& d) { mkfifo((d / "prog.asm").c_str(), 0644); },
                    "pellux: prog.asm: cannot assemble: not a regular file\n", "prog", ""},
        FailureCase{"SourceIsACharacterDevice",
                    [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "prog.asm"); },
                    "pellux: prog.asm: cannot assemble: not a regular file\n", "prog", ""}),
    [](const auto& test) { return test.param.name; });

// An output under the name of the source, or a link to it, would destroy
// the source: the run stops before it creates any file.
INSTANTIATE_TEST_SUITE_P(
    OutputIsTheSource, RealFileFailure,
    ::testing::Values(
        FailureCase{"ListingByName", nothing, "pellux: prog.lst: cannot create: it is the source file prog.lst\n",
                    "prog.lst", "prog.lst"},
        FailureCase{"ListingBySymbolicLink", [](const fs::path& d) { fs::create_symlink("prog.asm", d / "prog.lst"); },
                    "pellux: prog.lst: cannot create: it is the source file prog.asm\n"},
        FailureCase{"ListingByHardLink",
                    [](const fs::path& d) { fs::create_hard_link(d / "prog.asm", d / "prog.lst"); },
                    "pellux: prog.lst: cannot create: it is the source file prog.asm\n"},
        FailureCase{"HexByHardLink", [](const fs::path& d) { fs::create_hard_link(d / "prog.asm", d / "prog.hex"); },
                    "pellux: prog.hex: cannot create: it is the source file prog.asm\n"},
        FailureCase{"CrossReferenceBySymbolicLinkChain",
                    [](const fs::path& d) {
                        // Two steps, prog.crf to middle to prog.asm, so looking at the first
                        // link's target alone would not reveal the source.
                        fs::create_symlink("prog.asm", d / "middle");
                        fs::create_symlink("middle", d / "prog.crf");
                    },
                    "pellux: prog.crf: cannot create: it is the source file prog.asm\n", "prog", "prog.asm",
                    kCrefProgram}),
    [](const auto& test) { return test.param.name; });

// Two outputs that are one file would write into each other.
INSTANTIATE_TEST_SUITE_P(
    OutputsAreOneFile, RealFileFailure,
    ::testing::Values(FailureCase{"HexIsALinkToTheListing",
                                  [](const fs::path& d) {
                                      // Here the link's target exists before the run. In the next
                                      // case it does not, and the link spells it "./prog.lst", so
                                      // neither an existing file nor equal text gives the match
                                      // away.
                                      writeWholeFile(d / "prog.lst", "old listing");
                                      fs::create_symlink("prog.lst", d / "prog.hex");
                                  },
                                  "pellux: prog.hex: cannot create: it is the same file as prog.lst\n"},
                      FailureCase{"HexIsALinkToAListingNotYetMade",
                                  [](const fs::path& d) { fs::create_symlink("./prog.lst", d / "prog.hex"); },
                                  "pellux: prog.hex: cannot create: it is the same file as prog.lst\n"},
                      FailureCase{"CrossReferenceIsAHardLinkToTheHexFile",
                                  [](const fs::path& d) {
                                      // A hard link needs an existing file, hence the old
                                      // contents. The source is kProgram, without $CREF, and the
                                      // clash over prog.crf is still expected to stop the run.
                                      writeWholeFile(d / "prog.hex", "old");
                                      fs::create_hard_link(d / "prog.hex", d / "prog.crf");
                                  },
                                  "pellux: prog.crf: cannot create: it is the same file as prog.hex\n"}),
    [](const auto& test) { return test.param.name; });

// One layout is refused for its source, the other for its outputs.
TEST(Refusals, CreateNothing) {
    for (const auto& arrange : std::vector<std::function<void(const fs::path&)>>{
             [](const fs::path& d) { mkfifo((d / "prog.asm").c_str(), 0644); },
             [](const fs::path& d) {
                 writeWholeFile(d / "prog.asm", kProgram);
                 fs::create_symlink("prog.lst", d / "prog.hex");
             }}) {
        ScratchDir dir;
        arrange(dir.path());
        // Counted after the layout is made: one entry for the FIFO, two for the source and the
        // link. A dangling link counts as an entry, so a new prog.lst would raise the second count
        // to three.
        const auto before = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
        Child child(ChildOptions{dir.path(), {"prog"}});
        EXPECT_EQ(child.exitStatus(), 2);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), before);
    }
}

// The clash is on the HEX name, yet the listing must not appear either: the names have to be
// checked before the first output is created.
TEST(OutputIsTheSource, NoOutputFileIsCreatedOrTouched) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kProgram);
    fs::create_hard_link(dir / "prog.asm", dir / "prog.hex");
    Child child(ChildOptions{dir.path(), {"prog"}});
    EXPECT_EQ(child.exitStatus(), 2);
    EXPECT_FALSE(fs::exists(dir / "prog.lst"));
    EXPECT_FALSE(fs::exists(dir / "prog.crf"));
    // Both names lead to the same data, so truncating prog.hex would have emptied the source.
    EXPECT_EQ(readWholeFile(dir / "prog.hex"), kProgram);
}

TEST(FullDisk, TheOtherOutputsKeepWhatWasWrittenToThem) {
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm", kProgram);
    fs::create_symlink("/dev/full", dir / "prog.hex");
    Child child(ChildOptions{dir.path(), {"prog"}});
    EXPECT_EQ(child.exitStatus(), 2);
    // The HEX file fails when pass 2 ends; the listing was whole by then.
    const std::string listing = readWholeFile(dir / "prog.lst");
    // END is the second and last line of the source, so its presence shows that the listing got to
    // the end of the program.
    EXPECT_NE(listing.find("    2          END"), std::string::npos) << listing;
}

// --help and --version whose text cannot be written say so and fail, as
// the GNU tools do; into a closed standard output (reopened on /dev/null)
// they succeed.
TEST(FullStandardOutput, FailsHelpAndVersion) {
    // The directory holds no source, so these options have to be answered without one.
    for (const char* option : {"--help", "-h", "--version"}) {
        ScratchDir dir;
        ChildOptions full{dir.path(), {option}};
        // A text this short can wait in an output buffer, in which case the error appears only
        // when the buffer is flushed.
        full.standardOutput = "/dev/full";
        Child child(full);
        EXPECT_EQ(child.exitStatus(), 2) << option;
        EXPECT_EQ(child.standardError(), "pellux: write error: No space left on device\n") << option;
    }
}

}  // namespace
