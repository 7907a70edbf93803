/*
 * Finds the file that writing under a name would reach, following symbolic links by hand instead
 * of leaving them to the kernel. reachForWriting keeps a stack of components still to walk and a
 * link-free path walked so far; the text of a followed link goes back on the stack, so links
 * inside links are judged in the same way. The result is a path to open, or the reason to refuse
 * it, which refusalReason puts into words.
 */
#include "files/output_path.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>
#if __has_include(<linux/magic.h>)
#include <linux/magic.h>
#else  // the WebAssembly build, which has no /proc to look at
#define PROC_SUPER_MAGIC 0x9fa0
#endif
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace pellux {

namespace {

std::string joined(const std::string& folder, const std::string& component) {
    if (folder.empty()) return component;
    return folder == "/" ? "/" + component : folder + "/" + component;
}

// Puts the components of path on top of pending, its first one on top.
void pushComponents(const std::string& path, std::vector<std::string>& pending) {
    std::vector<std::string> components;
    std::size_t start = 0;
    // With <= a trailing slash or an empty path yields one last empty component, which is dropped
    // like "."; ".." is kept for the kernel to resolve.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string component = path.substr(start, slash - start);
        if (!component.empty() && component != ".") components.push_back(std::move(component));
        start = slash + 1;
    }
    // Reversed, because the walk takes from the back: "a/./b//c" is stored as c, b, a.
    pending.insert(pending.end(), components.rbegin(), components.rend());
}

bool exists(const std::string& path) {
    struct stat info {};
    // lstat, so a link that leads nowhere still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

bool onProcFileSystem(const std::string& folder) {
    struct statfs info {};
    return ::statfs(folder.empty() ? "." : folder.c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

bool mayFollowLink(uid_t linkOwner, mode_t folderMode, uid_t folderOwner, uid_t follower) {
    // Both bits are needed. In a folder of mode 01777 owned by user 0, user 1000 follows links of
    // 1000 and 0 but not of 1001; with mode 0755 the owner does not matter.
    const bool shared = (folderMode & S_ISVTX) != 0 && (folderMode & S_IWOTH) != 0;
    return !shared || linkOwner == follower || linkOwner == folderOwner;
}

ReachedFile reachForWriting(const std::string& name, uid_t follower) {
    constexpr int kMostLinks = 40;
    ReachedFile reached;
    std::vector<std::string> pending;
    pushComponents(name, pending);
    // Link-free all along: a ".." after it is the parent the kernel finds.
    std::string current = !name.empty() && name.front() == '/' ? "/" : "";
    int links = 0;
    while (!pending.empty()) {
        std::string next = joined(current, pending.back());
        pending.pop_back();
        struct stat info {};
        // A component that does not exist is taken as it stands, so a file yet to be created gets
        // its path too.
        if (::lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            current = std::move(next);
            continue;
        }
        // Counted over the whole walk: 40 links are followed, the 41st gives ELOOP, which also
        // ends a loop.
        if (++links > kMostLinks) {
            reached.path = name;
            reached.error = ELOOP;
            return reached;
        }
        struct stat folder {};
        if (::stat(current.empty() ? "." : current.c_str(), &folder) == 0 &&
            !mayFollowLink(info.st_uid, folder.st_mode, folder.st_uid, follower)) {
            reached.path = name;
            reached.refusedLink = next;
            return reached;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(next.c_str(), link.data(), link.size());
        if (length <= 0) {
            current = std::move(next);  // gone meanwhile: the open tells
            continue;
        }
        // readlink writes no terminating null; its return value is the length.
        link.resize(static_cast<std::size_t>(length));
        // Such a link's text, as "pipe:[123]", is no path to walk, so the link itself is the
        // result and the caller must open it with following allowed.
        if (onProcFileSystem(current) && !exists(link.front() == '/' ? link : joined(current, link))) {
            reached.path = std::move(next);
            reached.kernelLink = true;
            return reached;
        }
        // A relative link goes on from current, the folder that holds it: /a/l -> ../b gives
        // /a/../b.
        if (link.front() == '/') current = "/";
        pushComponents(link, pending);
    }
    // Empty when the name was "" or held only "." components.
    reached.path = current.empty() ? "." : current;
    return reached;
}

std::string refusalReason(const ReachedFile& reached) {
    if (reached.error != 0) return std::strerror(reached.error);
    return "not following " + reached.refusedLink +
           ", another user's symbolic link in a sticky folder that everyone may write into";
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/x" gives "/", not an empty string; "a/b" gives "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastComponentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pellux
