#pragma once
// The real pellux binary as a child process, for the hardening tests: in a
// scratch directory of its own, optionally as another user, with its exit
// status, signal, peak memory and standard streams.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pellux::testing {

namespace fs = std::filesystem;

inline std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeWholeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory under the system's temporary one, removed with all it
// holds (write bits put back first, for a test that took them away).
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "pellux-harden-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    ~ScratchDir() {
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// The program as another user can run it: a clone under a home folder that
// is closed to others (root's /root) hides the build, so such a run takes a
// copy in a folder of its own under the temporary one, removed at exit.
inline const std::string& programForOtherUsers() {
    static const std::string path = [] {
        std::string folder = (fs::temp_directory_path() / "pellux-program-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) std::abort();
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        const fs::path program = fs::path(folder) / "pellux";
        fs::copy_file(PELLUX_BINARY, program);
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        static const std::string removed = folder;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(removed, ignored);
        });
        return program.string();
    }();
    return path;
}

struct ChildOptions {
    fs::path directory;
    std::vector<std::string> arguments;                                       // after the program name
    std::vector<std::string> environment = {"SOURCE_DATE_EPOCH=1797942896"};  // set over ours
    fs::path standardInput = "/dev/null";
    fs::path standardOutput = {};       // a file of the child's own when empty
    int standardOutputDescriptor = -1;  // taken in place of standardOutput when >= 0 (a pipe)
    int userId = -1;                    // run as this user (and group) when >= 0
    // A process group of its own in the test's session, which a stop
    // signal stops (that of an orphaned group would be dropped).
    bool ownProcessGroup = false;
};

inline constexpr int kCannotBecomeUser = 125;

class Child {
public:
    explicit Child(const ChildOptions& options) : streams_(new ScratchDir) {
        std::vector<std::string> argv = {options.userId >= 0 ? programForOtherUsers() : std::string(PELLUX_BINARY)};
        argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
        // Ours, with the options' variables in place of any of the same name.
        std::vector<std::string> env = options.environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string var = *e;
            bool replaced = false;
            for (const std::string& mine : options.environment)
                replaced = replaced || mine.substr(0, mine.find('=') + 1) == var.substr(0, var.find('=') + 1);
            if (!replaced) env.push_back(var);
        }
        const std::string out =
            options.standardOutput.empty() ? (streams_->path() / "stdout").string() : options.standardOutput.string();
        const std::string err = (streams_->path() / "stderr").string();

        std::vector<char*> args, vars;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& v : env) vars.push_back(v.data());
        vars.push_back(nullptr);

        pid_ = fork();
        if (pid_ != 0) {
            if (pid_ > 0) pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
            return;
        }
        // The child: nothing but system calls up to the exec.
        int in = open(options.standardInput.c_str(), O_RDONLY);
        int o = options.standardOutputDescriptor >= 0 ? dup(options.standardOutputDescriptor)
                                                      : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || o < 0 || e < 0 || chdir(options.directory.c_str()) != 0) _exit(127);
        if (options.ownProcessGroup && setpgid(0, 0) != 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        if (options.userId >= 0) {
            const gid_t none[1] = {static_cast<gid_t>(options.userId)};
            if (setgroups(1, none) != 0 || setgid(static_cast<gid_t>(options.userId)) != 0 ||
                setuid(static_cast<uid_t>(options.userId)) != 0)
                _exit(kCannotBecomeUser);
        }
        execve(args[0], args.data(), vars.data());
        _exit(127);
    }
    ~Child() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (pidFd_ >= 0) close(pidFd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) const { kill(pid_, number); }

    // Waits for the end; the status as waitpid gives it.
    int wait() {
        if (!waited_) {
            struct rusage usage {};
            while (wait4(pid_, &status_, 0, &usage) < 0 && errno == EINTR) {
            }
            maxRssKb_ = usage.ru_maxrss;
            waited_ = true;
        }
        return status_;
    }
    // Waits at most that long; false when the child still runs.
    bool waitFor(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!waited_) {
            struct rusage usage {};
            const pid_t done = wait4(pid_, &status_, WNOHANG, &usage);
            if (done == pid_) {
                maxRssKb_ = usage.ru_maxrss;
                waited_ = true;
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // Readable once the child has ended; without it, a short nap.
            struct pollfd ended {
                pidFd_, POLLIN, 0
            };
            if (pidFd_ < 0 || poll(&ended, 1, static_cast<int>(left.count()) + 1) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool exited() { return WIFEXITED(wait()); }
    int exitStatus() { return WIFEXITED(wait()) ? WEXITSTATUS(status_) : -1; }
    int killedBy() { return WIFSIGNALED(wait()) ? WTERMSIG(status_) : 0; }
    long maxRssKb() {
        wait();
        return maxRssKb_;
    }
    std::string standardOutput() { return (wait(), readWholeFile(streams_->path() / "stdout")); }
    // Where standard output goes (when not given in the options), to read while it runs.
    fs::path standardOutputPath() const { return streams_->path() / "stdout"; }
    std::string standardError() { return (wait(), readWholeFile(streams_->path() / "stderr")); }

private:
    std::unique_ptr<ScratchDir> streams_;
    pid_t pid_ = -1;
    int pidFd_ = -1;
    int status_ = 0;
    long maxRssKb_ = 0;
    bool waited_ = false;
};

// A FIFO in place of an output file, so that a test holds the run at a
// point of its choosing: the run blocks in open() until the reader is
// there, and in write() whenever the test stops reading. The pipe holds one
// page, so a run that writes in chunks of 64 KB stays inside its first
// write() once readSome() has taken its few bytes.
class OutputFifo {
public:
    explicit OutputFifo(const fs::path& path) {
        if (mkfifo(path.c_str(), 0644) != 0) std::abort();
        reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A writer of our own until the run's has come: no end of file before.
        holder_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader_ < 0 || holder_ < 0 || fcntl(reader_, F_SETPIPE_SZ, 4096) < 0) std::abort();
    }
    ~OutputFifo() {
        close(reader_);
        if (holder_ >= 0) close(holder_);
    }
    OutputFifo(const OutputFifo&) = delete;
    OutputFifo& operator=(const OutputFifo&) = delete;

    // Reads until the first bytes came (at most one pipe full); false when
    // none came before the run ended (as `ended` tells) or the timeout.
    bool readSome(const std::function<bool()>& ended, double seconds = 120) {
        const auto end = deadlineAfter(seconds);
        while (received_.empty())
            if (!readMore() && (ended() || std::chrono::steady_clock::now() > end)) return false;
        close(holder_);  // the run's writer is there: its close is the end
        holder_ = -1;
        return true;
    }
    // Reads on to the end of the file: the run has closed it.
    bool readToEnd(double seconds = 120) {
        const auto end = deadlineAfter(seconds);
        while (holder_ < 0 && !atEnd_)
            if (!readMore() && std::chrono::steady_clock::now() > end) return false;
        return atEnd_;
    }
    // Reads until `total` bytes have come in all; false after the timeout
    // or at the end of the file.
    bool readAtLeast(std::size_t total, double seconds = 120) {
        const auto end = deadlineAfter(seconds);
        while (received_.size() < total && !atEnd_)
            if (!readMore() && std::chrono::steady_clock::now() > end) return false;
        return received_.size() >= total;
    }
    // Bytes the run has written that the test has not read yet.
    int unread() const {
        int n = -1;
        return ioctl(reader_, FIONREAD, &n) == 0 ? n : -1;
    }
    const std::string& received() const { return received_; }

private:
    static std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
        return std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
    // Reads what came within 200 ms, or the end of the file; false when nothing did.
    bool readMore() {
        struct pollfd readable {
            reader_, POLLIN, 0
        };
        if (poll(&readable, 1, 200) <= 0) return false;
        char buffer[4096];
        const ssize_t got = read(reader_, buffer, sizeof buffer);
        if (got > 0) received_.append(buffer, static_cast<std::size_t>(got));
        atEnd_ = got == 0;
        return got >= 0;
    }

    int reader_ = -1;
    int holder_ = -1;
    bool atEnd_ = false;
    std::string received_;
};

}  // namespace pellux::testing
