/*
 * Clears a folder of leftover temporaries of one output. Matching names are gathered before the
 * first unlink, so that the folder is not changed while it is being read. Each file is then
 * opened, locked and checked again; a failure on the way leaves it in place.
 */
#include "files/stale_temporaries.h"

#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellux {

namespace {

constexpr std::size_t kRandomChars = 6;

// The characters mkstemp picks from, in any locale.
bool isRandomChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void removeIfStale(int folder, const std::string& entry) {
    struct stat named {};
    if (::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
        return;
    // A lock needs a descriptor; a temporary may have lost its read bit to
    // the mode of the file it was to replace.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the name since the check above.
    int fd = ::openat(folder, entry.c_str(), O_RDONLY | kFlags);
    if (fd < 0) fd = ::openat(folder, entry.c_str(), O_WRONLY | kFlags);
    if (fd < 0) return;
    struct stat opened {};
    // The lock belongs to the opened file, not to its name. The name is therefore looked up again
    // under the lock, since a rename meanwhile could have put another file there.
    if (::fstat(fd, &opened) == 0 && sameFile(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
        ::unlinkat(folder, entry.c_str(), 0);
    ::close(fd);
}

}  // namespace

bool isTemporaryNameOf(const std::string& entry, const std::string& base) {
    // For base a.hex the length must be 5 + 2 + 6 = 13, as in .a.hex.Ab12Cd. Checking it first
    // keeps the indexing in range.
    if (base.empty() || entry.size() != base.size() + 2 + kRandomChars || entry.front() != '.' ||
        entry.compare(1, base.size(), base) != 0 || entry[base.size() + 1] != '.')
        return false;
    for (std::size_t i = base.size() + 2; i < entry.size(); ++i)
        if (!isRandomChar(entry[i])) return false;
    return true;
}

void removeStaleTemporaries(const std::string& folder, const std::string& base) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    // Once fdopendir succeeds, closedir closes fd; only after a failure is it closed here.
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing))
        if (isTemporaryNameOf(entry->d_name, base)) stale.emplace_back(entry->d_name);
    for (const std::string& entry : stale) removeIfStale(::dirfd(listing), entry);
    ::closedir(listing);
}

}  // namespace pellux
