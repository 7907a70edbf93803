// Outputs in a sticky folder that everyone may write into (as /tmp): a
// symbolic link there that is neither the user's nor the folder owner's is
// never followed for a write, a rename or a removal, whatever the kernel is
// set to do. Links of another owner need root to make (lchown); without it
// those tests are skipped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "files/environment_error.h"
#include "files/output_path.h"
#include "files/posix_files.h"
#include "hardening_child.h"

namespace {

using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::ScratchDir;
using pellux::testing::readWholeFile;
using pellux::testing::writeWholeFile;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 65533;  // neither the user nor a folder's owner
constexpr mode_t kShared = S_ISVTX | 0777;

struct RuleCase {
    const char* name;
    uid_t linkOwner;
    mode_t folderMode;
    bool followed;
};

TEST(LinkRule, FollowsAStrangersLinkOnlyOutsideASharedStickyFolder) {
    constexpr uid_t kFollower = 1000, kFolderOwner = 0;
    for (const RuleCase& c : {
             RuleCase{"stranger, shared sticky", kStranger, kShared, false},
             RuleCase{"own, shared sticky", kFollower, kShared, true},
             RuleCase{"folder owner's, shared sticky", kFolderOwner, kShared, true},
             RuleCase{"stranger, sticky not world-writable", kStranger, S_ISVTX | 0775, true},
             RuleCase{"stranger, world-writable not sticky", kStranger, 0777, true},
             RuleCase{"stranger, private", kStranger, 0755, true},
         })
        EXPECT_EQ(pellux::mayFollowLink(c.linkOwner, c.folderMode, kFolderOwner, kFollower), c.followed) << c.name;
}

// dir/shared (1777, the test's own) holds links into dir/home.
class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir / "shared");
        fs::create_directory(dir / "home");
        ASSERT_EQ(chmod((dir / "shared").c_str(), kShared), 0);
        writeWholeFile(dir / "home" / "precious", "precious");
    }
    // A link in the shared folder, owned by owner; skips without root.
    void plantLink(const std::string& name, const std::string& target, uid_t owner) {
        fs::create_symlink(target, dir / "shared" / name);
        if (lchown((dir / "shared" / name).c_str(), owner, owner) != 0) GTEST_SKIP() << "lchown needs root";
    }
    std::string in(const std::string& relative) const { return (dir.path() / relative).string(); }

    ScratchDir dir;
    pellux::PosixFileSystem files;
};

struct Operation {
    const char* name;
    std::function<void(pellux::FileSystem&, const std::string&)> apply;
};

TEST_F(SharedFolder, AStrangersLinkIsRefusedByEveryWayOfWritingAndNothingIsTouched) {
    plantLink("prog.hex", "../home/precious", kStranger);
    plantLink("away", "../home", kStranger);
    if (HasFatalFailure() || IsSkipped()) return;
    const Operation operations[] = {
        {"checkWritable", [](pellux::FileSystem& f, const std::string& n) { f.checkWritable(n); }},
        {"createForWriting", [](pellux::FileSystem& f, const std::string& n) { f.createForWriting(n)->write("x", 1); }},
        {"createReplacing", [](pellux::FileSystem& f, const std::string& n) { f.createReplacing(n)->commit(); }},
        // Dropped unreleased, as by a failed run.
        {"claimOutput", [](pellux::FileSystem& f, const std::string& n) { f.claimOutput(n); }},
    };
    for (const std::string link : {"shared/prog.hex", "shared/away"}) {
        const std::string name = in(link == "shared/away" ? "shared/away/precious" : link);
        for (const Operation& operation : operations) {
            SCOPED_TRACE(name + " " + operation.name);
            try {
                operation.apply(files, name);
                ADD_FAILURE() << "not refused";
            } catch (const pellux::EnvironmentError& refusal) {
                EXPECT_EQ(std::string(refusal.what()),
                          name + ": cannot create: not following " + in(link) +
                              ", another user's symbolic link in a sticky folder that everyone may write into");
            }
            EXPECT_EQ(readWholeFile(dir / "home" / "precious"), "precious");
            EXPECT_EQ(std::distance(fs::directory_iterator(dir / "home"), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(SharedFolder, TheUsersOwnLinkAndTheFolderOwnersAreWrittenThrough) {
    plantLink("mine.hex", "../home/precious", geteuid());
    if (HasFatalFailure() || IsSkipped()) return;
    files.checkWritable(in("shared/mine.hex"));
    auto sink = files.createReplacing(in("shared/mine.hex"));
    sink->write("new", 3);
    sink->commit();
    EXPECT_EQ(readWholeFile(dir / "home" / "precious"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "shared" / "mine.hex"));
    // Unreleased, the claim removes the user's own output behind the link.
    files.claimOutput(in("shared/mine.hex"));
    EXPECT_FALSE(fs::exists(dir / "home" / "precious"));
}

// The real binary run as a second user (nobody) in a shared sticky folder
// owned by root, with links into a folder of nobody's own.
struct PlantedCase {
    std::string name;
    std::string output;  // the extension of the output that is a link
    uid_t linkOwner;
    bool refused;
    std::string source = "$CREF   MVI     A,1\r\n        END\r\n";
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.name; }

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class PlantedLink : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedLink, IsFollowedOnlyWhenItIsTheUsersOrTheFolderOwners) {
    const PlantedCase& c = GetParam();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as a second user";
    ScratchDir dir;
    const fs::path shared = dir / "shared", home = dir / "home";
    fs::create_directory(shared);
    fs::create_directory(home);
    ASSERT_EQ(chmod(shared.c_str(), kShared), 0);
    ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
    writeWholeFile(shared / "prog.asm", c.source);
    writeWholeFile(home / ("precious" + c.output), "precious");
    ASSERT_EQ(chown((home / ("precious" + c.output)).c_str(), kNobody, kNobody), 0);
    fs::create_symlink("../home/precious" + c.output, shared / ("prog" + c.output));
    ASSERT_EQ(lchown((shared / ("prog" + c.output)).c_str(), c.linkOwner, c.linkOwner), 0);
    const std::set<std::string> before = namesIn(shared);

    ChildOptions options{shared, {"--html", "prog"}};
    options.userId = static_cast<int>(kNobody);
    Child child(options);
    if (child.exitStatus() == pellux::testing::kCannotBecomeUser) GTEST_SKIP() << "cannot run as another user";
    if (c.refused) {
        EXPECT_EQ(child.exitStatus(), 2);
        EXPECT_EQ(child.standardError(), "pellux: prog" + c.output + ": cannot create: not following prog" +
                                             c.output +
                                             ", another user's symbolic link in a sticky folder that everyone "
                                             "may write into\n");
        EXPECT_EQ(readWholeFile(home / ("precious" + c.output)), "precious");
        EXPECT_EQ(namesIn(shared), before) << "nothing is created or removed";
    } else {
        EXPECT_EQ(child.exitStatus(), 0) << child.standardError();
        EXPECT_NE(readWholeFile(home / ("precious" + c.output)), "precious");
        EXPECT_TRUE(fs::is_symlink(shared / ("prog" + c.output)));
    }
    EXPECT_EQ(namesIn(home), std::set<std::string>{"precious" + c.output}) << "no temporary is left";
}

INSTANTIATE_TEST_SUITE_P(
    AsASecondUser, PlantedLink,
    ::testing::Values(PlantedCase{"StrangersListingLink", ".lst", kStranger, true},
                      PlantedCase{"StrangersHexLink", ".hex", kStranger, true},
                      PlantedCase{"StrangersCrossReferenceLink", ".crf", kStranger, true},
                      PlantedCase{"StrangersPageLink", ".html", kStranger, true},
                      // A failed run removes earlier outputs, never through such a link.
                      PlantedCase{"StrangersHexLinkWithAnEmptySource", ".hex", kStranger, true, ""},
                      PlantedCase{"UsersOwnHexLink", ".hex", kNobody, false},
                      PlantedCase{"UsersOwnListingLink", ".lst", kNobody, false},
                      PlantedCase{"FolderOwnersHexLink", ".hex", 0, false}),
    [](const auto& test) { return test.param.name; });

}  // namespace
