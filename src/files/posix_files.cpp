#include "files/posix_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/environment_error.h"
#include "files/output_path.h"
#include "files/removal_on_death.h"
#include "files/stale_temporaries.h"

namespace pellux {

namespace {

std::string systemReason(int error) { return std::strerror(error); }

FileIdentity identityOf(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
            S_ISCHR(info.st_mode)};
}

// How writing under name reaches its file, or EnvironmentError.
ReachedFile reachedOrThrow(const std::string& name, uid_t follower) {
    ReachedFile reached = reachForWriting(name, follower);
    if (reached.error != 0 || !reached.refusedLink.empty())
        throw EnvironmentError(name, "cannot create", refusalReason(reached));
    return reached;
}

// An existing file that the user may not write is refused, as the open
// of it would be: a rename would replace it all the same.
void refuseIfNotWritable(const std::string& name, const std::string& target) {
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT && errno != ENOTDIR)
        throw EnvironmentError(name, "cannot create", systemReason(errno));
}

// Pipes, sockets and terminals can make a write wait; files on disk cannot,
// and are not asked.
bool canWait(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode));
}

// Runs the hook when fd is not ready for `events` at once.
void beforeWaiting(int fd, short events, const std::function<void()>* hook) {
    if (hook == nullptr || !*hook) return;
    struct pollfd p {};
    p.fd = fd;
    p.events = events;
    if (::poll(&p, 1, 0) == 0) (*hook)();
}

// Writes all n bytes. With a wait hook (a pipe, a terminal), a piece at a
// time that is taken at once when there is room, so that a wait for room is
// seen, and the hook run, before it starts.
void writeAll(int fd, const std::string& name, const char* data, std::size_t n,
              const std::function<void()>* waitHook = nullptr) {
    while (n > 0) {
        const std::size_t piece = waitHook != nullptr ? std::min<std::size_t>(n, PIPE_BUF) : n;
        beforeWaiting(fd, POLLOUT, waitHook);
        ssize_t put = ::write(fd, data, piece);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw EnvironmentError(name, "cannot write", systemReason(errno));
        }
        data += put;
        n -= static_cast<std::size_t>(put);
    }
}

void closeOrThrow(int& fd, const std::string& name) {
    if (fd < 0) return;
    const int closing = fd;
    fd = -1;
    if (::close(closing) < 0 && errno != EINTR) throw EnvironmentError(name, "cannot write", systemReason(errno));
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What a change of a file's contents changes: its size, its times, and the
// file that its name stands for.
bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
           sameTime(a.st_ctim, b.st_ctim);
}

class PosixSource : public ByteSource {
public:
    PosixSource(int fd, std::string name, const struct stat& opened, int (*stopRequested)())
        : fd_(fd), name_(std::move(name)), opened_(opened), stopRequested_(stopRequested) {}
    ~PosixSource() override { ::close(fd_); }

    std::size_t read(char* buffer, std::size_t n) override {
        for (;;) {
            ssize_t got = ::read(fd_, buffer, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) {
                // A stop, not the end of the text: taking it for the end
                // would list a false missing END and fail the second pass.
                if (int signal = stopRequested_ ? stopRequested_() : 0) throw stopBySignal(signal);
                continue;
            }
            throw EnvironmentError(name_, "cannot read", systemReason(errno));
        }
    }

    void rewind() override {
        if (::lseek(fd_, 0, SEEK_SET) < 0)
            throw EnvironmentError(name_, "cannot read it again for the second pass", systemReason(errno));
    }

    void seek(std::uint64_t offset) override {
        if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
            throw EnvironmentError(name_, "cannot read", systemReason(errno));
    }

    bool changedSinceOpened() override {
        struct stat now {};
        struct stat named {};
        if (::fstat(fd_, &now) != 0 || !sameState(now, opened_)) return true;
        return ::stat(name_.c_str(), &named) != 0 || named.st_dev != opened_.st_dev || named.st_ino != opened_.st_ino;
    }

private:
    int fd_;
    std::string name_;
    struct stat opened_;
    int (*stopRequested_)();
};

class PosixSink : public ByteSink {
public:
    PosixSink(int fd, std::string name, const std::function<void()>* waitHook)
        : fd_(fd), name_(std::move(name)), waitHook_(canWait(fd) ? waitHook : nullptr) {}
    ~PosixSink() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void write(const char* data, std::size_t n) override { writeAll(fd_, name_, data, n, waitHook_); }
    void close() override { closeOrThrow(fd_, name_); }

private:
    int fd_;
    std::string name_;
    const std::function<void()>* waitHook_;
};

// An output under a temporary name until commit() renames it over its
// target. The temporary is held for removal should the process die by a
// signal, and locked while the run lives (a second descriptor keeps the
// lock from close() to the rename) so that no other run takes it for stale.
class ReplacingSink : public ByteSink {
public:
    ReplacingSink(int fd, std::string name, std::string temporary, std::string target)
        : fd_(fd),
          lock_(::fcntl(fd, F_DUPFD_CLOEXEC, 0)),
          name_(std::move(name)),
          temporary_(std::move(temporary)),
          target_(std::move(target)),
          slot_(holdForRemoval(temporary_, false)) {
        if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
    }
    ~ReplacingSink() override {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(temporary_.c_str());
        if (lock_ >= 0) ::close(lock_);
        releaseRemoval(slot_);
    }
    void write(const char* data, std::size_t n) override { writeAll(fd_, name_, data, n); }
    void close() override { closeOrThrow(fd_, name_); }
    void commit() override {
        if (committed_) return;
        close();
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            throw EnvironmentError(name_, "cannot create", systemReason(errno));
        committed_ = true;
        releaseRemoval(slot_);
        slot_ = -1;
    }

private:
    int fd_;
    int lock_;
    std::string name_;
    std::string temporary_;
    std::string target_;
    int slot_;
    bool committed_ = false;
};

// A file without a name, read back through its descriptor.
class PosixScratch : public ScratchFile {
public:
    PosixScratch(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~PosixScratch() override { ::close(fd_); }
    void write(const char* data, std::size_t n) override { writeAll(fd_, name_, data, n); }
    // Kept open: it is read back through this descriptor alone.
    void close() override {}
    void rewind() override {
        if (::lseek(fd_, 0, SEEK_SET) < 0) throw EnvironmentError(name_, "cannot read back", systemReason(errno));
    }
    std::size_t read(char* buffer, std::size_t n) override {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throw EnvironmentError(name_, "cannot read back", systemReason(errno));
        }
    }

private:
    int fd_;
    std::string name_;
};

class PosixClaim : public OutputClaim {
public:
    explicit PosixClaim(std::string target) : target_(std::move(target)), slot_(holdForRemoval(target_, true)) {}
    ~PosixClaim() override {
        struct stat info {};
        if (!released_ && ::lstat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(target_.c_str());
        releaseRemoval(slot_);
    }
    void release() override {
        released_ = true;
        releaseRemoval(slot_);
        slot_ = -1;
    }

private:
    std::string target_;
    int slot_;
    bool released_ = false;
};

}  // namespace

PosixFileSystem::PosixFileSystem(int (*stopRequested)(), std::function<void()> beforeWait)
    : stopRequested_(stopRequested), beforeWait_(std::move(beforeWait)) {
    waits_ = [this] {
        if (beforeWait_) beforeWait_();
        if (waitHook_) waitHook_();
    };
}

OpenedSource PosixFileSystem::openForReading(const std::string& name) {
    OpenedSource result;
    // Without waiting: a FIFO is refused below, not waited on for a writer.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.outcome = (errno == ENOENT || errno == ENOTDIR) ? OpenOutcome::NotFound : OpenOutcome::Failed;
        result.reason = systemReason(errno);
        return result;
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        result.outcome = known && !S_ISDIR(info.st_mode) ? OpenOutcome::NotRegular : OpenOutcome::Failed;
        result.reason = !known ? systemReason(errno) : S_ISDIR(info.st_mode) ? systemReason(EISDIR) : "";
        ::close(fd);
        return result;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    result.outcome = OpenOutcome::Opened;
    result.identity = identityOf(info);
    result.source = std::make_unique<PosixSource>(fd, name, info, stopRequested_);
    return result;
}

std::unique_ptr<ByteSink> PosixFileSystem::createForWriting(const std::string& name) {
    const ReachedFile target = reachedOrThrow(name, linkFollower_);
    struct stat info {};
    if (beforeWait_ && ::stat(target.path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) beforeWait_();
    // The links were judged on the way to the target: a new one is not followed.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | (target.kernelLink ? 0 : O_NOFOLLOW);
    for (;;) {
        // Opening a FIFO waits for its reader; a stop ends the wait.
        const int fd = ::open(target.path.c_str(), flags, 0666);
        if (fd >= 0) return std::make_unique<PosixSink>(fd, name, &waits_);
        if (errno != EINTR) throw EnvironmentError(name, "cannot create", systemReason(errno));
        if (int signal = stopRequested_ ? stopRequested_() : 0) throw stopBySignal(signal);
    }
}

std::unique_ptr<ByteSink> PosixFileSystem::createReplacing(const std::string& name) {
    const std::string target = reachedOrThrow(name, linkFollower_).path;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) throw EnvironmentError(name, "cannot create", systemReason(EISDIR));
    // A device or a FIFO is written as it is: never replaced by a file.
    if (exists && !S_ISREG(info.st_mode)) return createForWriting(name);
    if (exists) refuseIfNotWritable(name, target);
    std::string temporary = folderOf(target) + "/." + lastComponentOf(target) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throw EnvironmentError(name, "cannot create", systemReason(errno));
    auto sink = std::make_unique<ReplacingSink>(fd, name, temporary, target);
    // The mode a plain create would give, or the one of the file replaced.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, exists ? (info.st_mode & 0777) : (0666 & ~mask)) != 0)
        throw EnvironmentError(name, "cannot create", systemReason(errno));
    return sink;
}

void PosixFileSystem::checkWritable(const std::string& name) {
    refuseIfNotWritable(name, reachedOrThrow(name, linkFollower_).path);
}

void PosixFileSystem::removeStaleTemporaries(const std::string& name) {
    const ReachedFile reached = reachForWriting(name, linkFollower_);
    if (reached.error != 0 || !reached.refusedLink.empty()) return;
    // A device or a FIFO is written in place, with no temporary beside it.
    struct stat info {};
    if (::stat(reached.path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        pellux::removeStaleTemporaries(folderOf(reached.path), lastComponentOf(reached.path));
    // Beside the name as given: a scratch file caught between its create and its unlink.
    if (reached.path != name) pellux::removeStaleTemporaries(folderOf(name), lastComponentOf(name));
}

std::unique_ptr<OutputClaim> PosixFileSystem::claimOutput(const std::string& name) {
    const ReachedFile reached = reachForWriting(name, linkFollower_);
    if (!reached.refusedLink.empty()) throw EnvironmentError(name, "cannot create", refusalReason(reached));
    // A link loop reaches no file, and the claim on the link removes nothing.
    return std::make_unique<PosixClaim>(reached.path);
}

std::unique_ptr<ScratchFile> PosixFileSystem::createScratch(const std::string& name) {
    std::string scratch = reachedOrThrow(folderOf(name), linkFollower_).path + "/." + lastComponentOf(name) + ".XXXXXX";
    const int fd = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (fd < 0) throw EnvironmentError(name, "cannot create", systemReason(errno));
    ::unlink(scratch.c_str());
    return std::make_unique<PosixScratch>(fd, name);
}

bool PosixFileSystem::identify(const std::string& name, FileIdentity& identity) {
    struct stat info {};
    if (::stat(name.c_str(), &info) < 0) return false;
    identity = identityOf(info);
    return true;
}

bool PosixFileSystem::identifyStandardStream(int descriptor, FileIdentity& identity) {
    struct stat info {};
    if (::fstat(descriptor, &info) < 0) return false;
    identity = identityOf(info);
    return true;
}

std::string PosixFileSystem::resolvedName(const std::string& name) {
    std::string target = reachForWriting(name, linkFollower_).path;
    char folder[PATH_MAX];
    if (::realpath(folderOf(target).c_str(), folder) == nullptr) return target;
    return std::string(folder) + "/" + lastComponentOf(target);
}

void reopenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace pellux
