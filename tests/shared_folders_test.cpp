// Outputs in a sticky folder that everyone may write into (as /tmp): a
// symbolic link there that is neither the user's nor the folder owner's is
// never followed for a write, a rename or a removal, whatever the kernel is
// set to do. The real binary is run as a second user when the tests run as
// root; the file layer is tried by any user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <vector>

#include "files/environment_error.h"
#include "files/output_path.h"
#include "files/posix_files.h"
#include "hardening_child.h"

namespace {

using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::readWholeFile;
using pellux::testing::ScratchDir;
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

// Links into dir/home, planted in a sticky folder that everyone may write
// into. As root the test makes that folder and gives each stranger's link to
// another user (lchown); any other user cannot, so it plants its own links
// in root's /tmp and has them judged as another user would follow them.
class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir / "home");
        writeWholeFile(dir / "home" / "precious", "precious");
        if (geteuid() == 0) {
            shared_ = dir / "shared";
            fs::create_directory(shared_);
            ASSERT_EQ(chmod(shared_.c_str(), kShared), 0);
            return;
        }
        shared_ = "/tmp";
        struct stat info {};
        ASSERT_EQ(stat(shared_.c_str(), &info), 0);
        ASSERT_TRUE((info.st_mode & kShared) == kShared && info.st_uid != geteuid())
            << "/tmp is not a sticky folder of another user that everyone may write into";
        follower.judgeLinksAs(kStranger);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const fs::path& link : planted_) fs::remove(link, ignored);
    }
    // A link that is neither the follower's nor the folder owner's.
    std::string plantStrangersLink(const std::string& name, const fs::path& target) {
        const fs::path link = plant(name, target);
        if (geteuid() == 0) {
            EXPECT_EQ(lchown(link.c_str(), kStranger, kStranger), 0);
        }
        return link.string();
    }
    // A link of the user who follows it.
    std::string plantOwnLink(const std::string& name, const fs::path& target) { return plant(name, target).string(); }

    ScratchDir dir;
    pellux::PosixFileSystem follower;

private:
    fs::path plant(const std::string& name, const fs::path& target) {
        const fs::path link = shared_ / (dir.path().filename().string() + "-" + name);
        fs::create_symlink(target, link);
        planted_.push_back(link);
        return link;
    }
    fs::path shared_;
    std::vector<fs::path> planted_;
};

struct Operation {
    const char* name;
    std::function<void(pellux::FileSystem&, const std::string&)> apply;
};

TEST_F(SharedFolder, AStrangersLinkIsRefusedByEveryWayOfWritingAndNothingIsTouched) {
    const std::string toFile = plantStrangersLink("prog.hex", dir / "home" / "precious");
    const std::string toFolder = plantStrangersLink("away", dir / "home");
    if (HasFailure()) return;
    const Operation operations[] = {
        {"checkWritable", [](pellux::FileSystem& f, const std::string& n) { f.checkWritable(n); }},
        {"createForWriting", [](pellux::FileSystem& f, const std::string& n) { f.createForWriting(n)->write("x", 1); }},
        {"createReplacing", [](pellux::FileSystem& f, const std::string& n) { f.createReplacing(n)->commit(); }},
        // Dropped unreleased, as by a failed run.
        {"claimOutput", [](pellux::FileSystem& f, const std::string& n) { f.claimOutput(n); }},
    };
    for (const std::string& link : {toFile, toFolder}) {
        const std::string name = link == toFolder ? link + "/precious" : link;
        for (const Operation& operation : operations) {
            SCOPED_TRACE(name + " " + operation.name);
            try {
                operation.apply(follower, name);
                ADD_FAILURE() << "not refused";
            } catch (const pellux::EnvironmentError& refusal) {
                EXPECT_EQ(std::string(refusal.what()),
                          name + ": cannot create: not following " + link +
                              ", another user's symbolic link in a sticky folder that everyone may write into");
            }
            EXPECT_EQ(readWholeFile(dir / "home" / "precious"), "precious");
            EXPECT_EQ(std::distance(fs::directory_iterator(dir / "home"), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(SharedFolder, TheUsersOwnLinkIsWrittenThrough) {
    const std::string link = plantOwnLink("mine.hex", dir / "home" / "precious");
    pellux::PosixFileSystem files;
    files.checkWritable(link);
    auto sink = files.createReplacing(link);
    sink->write("new", 3);
    sink->commit();
    EXPECT_EQ(readWholeFile(dir / "home" / "precious"), "new");
    EXPECT_TRUE(fs::is_symlink(link));
    // Unreleased, the claim removes the user's own output behind the link.
    files.claimOutput(link);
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
        EXPECT_EQ(child.standardError(), "pellux: prog" + c.output + ": cannot create: not following prog" + c.output +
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

// Only root can run a second user and give links away: for any other user
// the file layer's tests above stand in for these.
std::vector<PlantedCase> plantedCasesForThisUser(std::vector<PlantedCase> cases) {
    return geteuid() == 0 ? cases : std::vector<PlantedCase>{};
}
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PlantedLink);

INSTANTIATE_TEST_SUITE_P(AsASecondUser, PlantedLink,
                         ::testing::ValuesIn(plantedCasesForThisUser(
                             {PlantedCase{"StrangersListingLink", ".lst", kStranger, true},
                              PlantedCase{"StrangersHexLink", ".hex", kStranger, true},
                              PlantedCase{"StrangersCrossReferenceLink", ".crf", kStranger, true},
                              PlantedCase{"StrangersPageLink", ".html", kStranger, true},
                              // A failed run removes earlier outputs, never through such a link.
                              PlantedCase{"StrangersHexLinkWithAnEmptySource", ".hex", kStranger, true, ""},
                              PlantedCase{"UsersOwnHexLink", ".hex", kNobody, false},
                              PlantedCase{"UsersOwnListingLink", ".lst", kNobody, false},
                              PlantedCase{"FolderOwnersHexLink", ".hex", 0, false}})),
                         [](const auto& test) { return test.param.name; });

}  // namespace
