#include "files/posix_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/environment_error.h"

namespace pellux {

namespace {

std::string systemReason(int error) { return std::strerror(error); }

class PosixSource : public ByteSource {
public:
    PosixSource(int fd, std::string name, int (*stopRequested)())
        : fd_(fd), name_(std::move(name)), stopRequested_(stopRequested) {}
    ~PosixSource() override { ::close(fd_); }

    std::size_t read(char* buffer, std::size_t n) override {
        for (;;) {
            ssize_t got = ::read(fd_, buffer, n);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) {
                // A stop, not the end of the text: taking it for the end
                // would list a false missing END and fail the second pass.
                if (int signal = stopRequested_ ? stopRequested_() : 0) throw RunStopped{128 + signal, signal};
                continue;
            }
            throw EnvironmentError(name_, "cannot read", systemReason(errno));
        }
    }

    void rewind() override {
        if (::lseek(fd_, 0, SEEK_SET) < 0)
            throw EnvironmentError(name_, "cannot read it again for the second pass", systemReason(errno));
    }

private:
    int fd_;
    std::string name_;
    int (*stopRequested_)();
};

class PosixSink : public ByteSink {
public:
    PosixSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~PosixSink() override {
        if (fd_ >= 0) ::close(fd_);
    }

    void write(const char* data, std::size_t n) override {
        while (n > 0) {
            ssize_t put = ::write(fd_, data, n);
            if (put < 0) {
                if (errno == EINTR) continue;
                throw EnvironmentError(name_, "cannot write", systemReason(errno));
            }
            data += put;
            n -= static_cast<std::size_t>(put);
        }
    }

    void close() override {
        if (fd_ < 0) return;
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) < 0 && errno != EINTR)
            throw EnvironmentError(name_, "cannot write", systemReason(errno));
    }

private:
    int fd_;
    std::string name_;
};

}  // namespace

OpenedSource PosixFileSystem::openForReading(const std::string& name) {
    OpenedSource result;
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.outcome = (errno == ENOENT || errno == ENOTDIR) ? OpenOutcome::NotFound : OpenOutcome::Failed;
        result.reason = systemReason(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) < 0 || S_ISDIR(info.st_mode)) {
        result.outcome = OpenOutcome::Failed;
        result.reason = S_ISDIR(info.st_mode) ? systemReason(EISDIR) : systemReason(errno);
        ::close(fd);
        return result;
    }
    result.outcome = OpenOutcome::Opened;
    result.identity = {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    result.source = std::make_unique<PosixSource>(fd, name, stopRequested_);
    return result;
}

std::unique_ptr<ByteSink> PosixFileSystem::createForWriting(const std::string& name) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw EnvironmentError(name, "cannot create", systemReason(errno));
    return std::make_unique<PosixSink>(fd, name);
}

bool PosixFileSystem::identify(const std::string& name, FileIdentity& identity) {
    struct stat info {};
    if (::stat(name.c_str(), &info) < 0) return false;
    identity = {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    return true;
}

}  // namespace pellux
