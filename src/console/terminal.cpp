#include "console/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "console/batch_console.h"
#include "files/byte_stream.h"
#include "files/removal_on_death.h"
#include "console/keyboard.h"
#include "console/screen_console.h"

namespace pellux {
namespace {

// The process-wide state of the stop signals. A signal handler can reach
// nothing else, so these are the only mutable globals of the program:
//  - the stop signal that came (0 for none), polled by the engine;
//  - what puts the terminal back, computed while a console is made: the
//    bytes to write to standard output and the settings of standard input.
//    The handler of a second signal and the exit hook use them with
//    async-signal-safe calls only. A length of 0 or a flag of 0 disarms
//    them; they are filled before being armed.
volatile std::sig_atomic_t gStopSignal = 0;
char gRestoreBytes[128];
volatile std::sig_atomic_t gRestoreLength = 0;
struct termios gRestoreSettings;
volatile std::sig_atomic_t gRestoreSettingsArmed = 0;

void emergencyRestore() {
    const std::sig_atomic_t length = gRestoreLength;
    if (length > 0) {
        const char* p = gRestoreBytes;
        std::size_t left = static_cast<std::size_t>(length);
        while (left > 0) {
            const ssize_t n = ::write(STDOUT_FILENO, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    if (gRestoreSettingsArmed != 0) tcsetattr(STDIN_FILENO, TCSANOW, &gRestoreSettings);
    gRestoreLength = 0;
    gRestoreSettingsArmed = 0;
}

extern "C" void onStopSignal(int signalNumber) {
    if (gStopSignal == 0) {
        gStopSignal = signalNumber;
        return;
    }
    // A second signal: the clean-up is stuck or the user insists.
    const int saved = errno;
    removeHeldFiles();
    emergencyRestore();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);  // delivered when this handler returns
    errno = saved;
}

extern "C" void restoreAtExit() { emergencyRestore(); }

void arm(std::string_view bytes, const Keyboard* keyboard) {
    gRestoreLength = 0;
    gRestoreSettingsArmed = 0;
    if (!bytes.empty() && bytes.size() <= sizeof gRestoreBytes) {
        std::memcpy(gRestoreBytes, bytes.data(), bytes.size());
        gRestoreLength = static_cast<std::sig_atomic_t>(bytes.size());
    }
    if (keyboard != nullptr && keyboard->savedSettings(gRestoreSettings)) gRestoreSettingsArmed = 1;
    static const bool registered = std::atexit(restoreAtExit) == 0;
    (void)registered;
}

void disarm() {
    gRestoreLength = 0;
    gRestoreSettingsArmed = 0;
}

// Standard output as a stream: each write is one system call unless the
// system takes only part of it. A write that fails is noted, and the stream
// takes nothing more (a closed pipe still ends the process by SIGPIPE).
class DescriptorSink : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    void write(const char* data, std::size_t n) override {
        while (n > 0 && failure_ == 0) {
            const ssize_t written = ::write(fd_, data, n);
            if (written >= 0) {
                data += written;
                n -= static_cast<std::size_t>(written);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                struct pollfd p {};
                p.fd = fd_;
                p.events = POLLOUT;
                poll(&p, 1, -1);
            } else if (errno != EINTR) {
                failure_ = errno;
            }
        }
    }
    void close() override {}
    int failure() const { return failure_; }

private:
    int fd_;
    int failure_ = 0;
};

// What a console on the standard streams owns; a base class of the consoles
// below, so it is made before them and outlives them.
struct StandardStreams {
    explicit StandardStreams(bool withKeyboard)
        : out(STDOUT_FILENO),
          keyboard(withKeyboard ? std::make_unique<Keyboard>(
                                      STDIN_FILENO, [] { return pendingStopSignal() != 0; })
                                : nullptr) {}
    DescriptorSink out;
    std::unique_ptr<Keyboard> keyboard;
};

class StandardScreenConsole final : private StandardStreams, public ScreenConsole {
public:
    explicit StandardScreenConsole(const ConsoleSetup& setup)
        : StandardStreams(setup.keyboard),
          ScreenConsole(out, setup.rows, setup.columns, setup.colour, keyboard.get()) {
        arm(restoreSequence(), keyboard.get());
    }
    int writeFailure() const override { return out.failure(); }
    ~StandardScreenConsole() override {
        try {
            restore();
        } catch (...) {
            // The terminal cannot be written; its settings are back anyway.
        }
        disarm();
    }
};

class StandardBatchConsole final : private StandardStreams, public BatchConsole {
public:
    explicit StandardBatchConsole(const ConsoleSetup& setup)
        : StandardStreams(setup.keyboard), BatchConsole(out, keyboard.get()) {
        arm({}, keyboard.get());
    }
    int writeFailure() const override { return out.failure(); }
    ~StandardBatchConsole() override {
        try {
            flush();
        } catch (...) {
            // Nowhere left to report it.
        }
        if (keyboard) keyboard->restore();
        disarm();
    }
};

}  // namespace

ConsoleSetup chooseConsoleSetup(bool stdoutIsTerminal, bool stdinIsTerminal, const char* term,
                                const char* noColor, int windowRows, int windowColumns) {
    ConsoleSetup setup;
    setup.screen = stdoutIsTerminal && term != nullptr && *term != '\0' &&
                   std::strcmp(term, "dumb") != 0;
    setup.keyboard = stdinIsTerminal && stdoutIsTerminal;
    setup.colour = noColor == nullptr || *noColor == '\0';
    setup.rows = windowRows > 0 ? windowRows : 25;
    setup.columns = windowColumns > 0 ? windowColumns : 80;
    return setup;
}

ConsoleSetup detectConsoleSetup() {
    const bool stdoutIsTerminal = isatty(STDOUT_FILENO) == 1;
    struct winsize size {};
    if (!stdoutIsTerminal || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = {};
    return chooseConsoleSetup(stdoutIsTerminal, isatty(STDIN_FILENO) == 1, std::getenv("TERM"),
                              std::getenv("NO_COLOR"), size.ws_row, size.ws_col);
}

std::unique_ptr<Console> makeConsole(const ConsoleSetup& setup) {
    if (setup.screen) return std::make_unique<StandardScreenConsole>(setup);
    return std::make_unique<StandardBatchConsole>(setup);
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read ends with EINTR
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int pendingStopSignal() { return gStopSignal; }

std::int64_t steadyMilliseconds() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void reraiseSignal(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signalNumber);
    // Not fatal after all (it cannot be for these three): end as a shell
    // would report it.
    std::_Exit(128 + signalNumber);
}

}  // namespace pellux
