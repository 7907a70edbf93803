#include "files/inotify_watch.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "files/environment_error.h"
#include "files/output_path.h"

namespace pellux {

namespace {

// Set by SIGIO when events wait to be read: the one state a handler needs.
volatile std::sig_atomic_t gEventsCame = 0;

extern "C" void onEvents(int) { gEventsCame = 1; }

// A save: a writer closed the file, or a file was renamed onto the name.
// The folder itself going away ends the watch.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The name, and the file a symbolic link leads to when it is one, as
// (folder, last component) pairs.
std::vector<std::pair<std::string, std::string>> placesOf(const std::string& name) {
    std::vector<std::pair<std::string, std::string>> places{{folderOf(name), lastComponentOf(name)}};
    char target[PATH_MAX];
    if (::realpath(name.c_str(), target) != nullptr) {
        std::pair<std::string, std::string> reached{folderOf(target), lastComponentOf(target)};
        char folder[PATH_MAX];
        // The name's own folder, absolute, is the same place.
        if (::realpath(places[0].first.c_str(), folder) == nullptr || reached.first != folder ||
            reached.second != places[0].second)
            places.push_back(std::move(reached));
    }
    return places;
}

}  // namespace

InotifyWatch::InotifyWatch(int (*stopRequested)(), const sigset_t& stopSignals)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), stopRequested_(stopRequested), stopSignals_(stopSignals) {
    if (fd_ < 0) throw EnvironmentError("inotify", "cannot watch", std::strerror(errno));
    struct sigaction action {};
    action.sa_handler = onEvents;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGIO, &action, nullptr);
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETOWN, ::getpid()) != 0 || ::fcntl(fd_, F_SETFL, flags | O_ASYNC) != 0) {
        const int error = errno;
        ::close(fd_);
        throw EnvironmentError("inotify", "cannot watch", std::strerror(error));
    }
}

InotifyWatch::~InotifyWatch() { ::close(fd_); }

void InotifyWatch::watch(const std::vector<std::string>& names) {
    std::map<int, std::string> folders;
    std::set<std::pair<int, std::string>> watched;
    for (const std::string& name : names) {
        for (auto& [folder, last] : placesOf(name)) {
            const int wd = ::inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
            if (wd < 0) throw EnvironmentError(folder, "cannot watch", std::strerror(errno));
            folders[wd] = folder;
            watched.emplace(wd, last);
        }
    }
    for (const auto& [wd, folder] : folders_)
        if (!folders.count(wd)) ::inotify_rm_watch(fd_, wd);
    folders_ = std::move(folders);
    names_ = std::move(watched);
}

void InotifyWatch::forget() {
    gEventsCame = 0;
    takeEvents();
    saved_ = false;
}

bool InotifyWatch::saved() {
    if (gEventsCame == 0) return saved_;
    gEventsCame = 0;  // before the read: events after it raise it again
    if (takeEvents()) saved_ = true;
    return saved_;
}

bool InotifyWatch::waitForSave() {
    // The stop signals held from the question to the wait, which lets them
    // in: one that comes in between ends the wait at once.
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &stopSignals_, &before);
    bool found = saved_;
    while (!found) {
        if (stopRequested_ != nullptr && stopRequested_() != 0) break;
        gEventsCame = 0;
        found = takeEvents();
        if (!lostFolder_.empty()) break;
        if (found) break;
        struct pollfd events {
            fd_, POLLIN, 0
        };
        ::ppoll(&events, 1, nullptr, &before);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!lostFolder_.empty()) throw EnvironmentError(lostFolder_, "cannot watch", "the folder was removed or moved");
    saved_ = found;
    return found;
}

bool InotifyWatch::takeEvents() {
    alignas(struct inotify_event) char buffer[16 * 1024];
    bool found = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            return found;  // EAGAIN: nothing more waits
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            // Events were lost: any of them may have been a save.
            if ((event->mask & IN_Q_OVERFLOW) != 0) found = true;
            const auto folder = folders_.find(event->wd);
            if (folder == folders_.end()) continue;
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) lostFolder_ = folder->second;
            if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0 && event->len > 0 &&
                names_.count({event->wd, std::string(event->name)}))
                found = true;
        }
    }
}

}  // namespace pellux
