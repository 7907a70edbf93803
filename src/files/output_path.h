#pragma once
// Where writing under a name leads, walked one component at a time so that
// every symbolic link on the way is judged before it is followed.
#include <string>
#include <sys/types.h>

namespace pellux {

// A symbolic link in a sticky folder that everyone may write into (as /tmp)
// may have been planted there by anyone: it is followed only when it is the
// follower's own or the folder owner's, whatever the kernel is set to do.
bool mayFollowLink(uid_t linkOwner, mode_t folderMode, uid_t folderOwner, uid_t follower);

struct ReachedFile {
    // The file reached, no symbolic link left on the way to it (relative
    // when the name is); the name itself when error or refusedLink is set.
    std::string path;
    int error = 0;            // ELOOP when the links do not end
    std::string refusedLink;  // a link that mayFollowLink does not follow
    // path is a link of /proc that names no path (/dev/stdout on a pipe,
    // a deleted file): only an open that follows it reaches the file.
    bool kernelLink = false;
};

// follower: the user whose run follows the links (its effective user).
ReachedFile reachForWriting(const std::string& name, uid_t follower);

// Why a name cannot be written, for ReachedFile with error or refusedLink.
std::string refusalReason(const ReachedFile& reached);

std::string folderOf(const std::string& path);
std::string lastComponentOf(const std::string& path);

}  // namespace pellux
