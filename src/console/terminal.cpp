#include "console/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <ctime>
#include <string_view>

#include "console/batch_console.h"
#include "files/byte_stream.h"
#include "files/removal_on_death.h"
#include "console/keyboard.h"
#include "console/screen_console.h"

namespace pellux {
namespace {

// The process-wide state of the signals. A signal handler can reach nothing
// else, so these are the only mutable globals of the program:
//  - the stop signal that came (0 for none), polled by the engine;
//  - what puts the terminal back, computed while a console is made: the
//    bytes to write to standard output and the settings of standard input,
//    and the single-key settings to put in place again after a stop. The
//    handlers use them with async-signal-safe calls only. A length of 0 or
//    a flag of 0 disarms them; they are filled before being armed;
//  - whether the terminal now has the console's settings (0 once a stop or
//    the end gave it back), and the news the console is to act on: the
//    process was continued, the window changed size.
volatile std::sig_atomic_t gStopSignal = 0;
char gRestoreBytes[128];
volatile std::sig_atomic_t gRestoreLength = 0;
struct termios gRestoreSettings;
volatile std::sig_atomic_t gRestoreSettingsArmed = 0;
struct termios gKeySettings;
volatile std::sig_atomic_t gKeySettingsArmed = 0;
volatile std::sig_atomic_t gTerminalOurs = 0;
char gSetupBytes[64];
volatile std::sig_atomic_t gSetupLength = 0;
volatile std::sig_atomic_t gStopped = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gResized = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void writeAll(const char* p, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Gives the terminal back: its bytes, then its settings.
void giveTerminalBack() {
    if (gTerminalOurs == 0) return;
    const std::sig_atomic_t length = gRestoreLength;
    if (length > 0) writeAll(gRestoreBytes, static_cast<std::size_t>(length));
    if (gRestoreSettingsArmed != 0) tcsetattr(STDIN_FILENO, TCSANOW, &gRestoreSettings);
    gTerminalOurs = 0;
}

void emergencyRestore() {
    giveTerminalBack();
    gRestoreLength = 0;
    gRestoreSettingsArmed = 0;
    gKeySettingsArmed = 0;
}

// Whether the process group has the terminal; true when that cannot be
// told (the terminal is not the controlling one), as nothing then stops it.
bool inForeground() {
    pid_t owner = tcgetpgrp(STDIN_FILENO);
    if (owner == -1) owner = tcgetpgrp(STDOUT_FILENO);
    return owner == -1 || owner == getpgrp();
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

extern "C" void onContinue(int) {
    const int saved = errno;
    // In the foreground the keys are single keys again at once; the screen
    // is set up again by the console at its next chance.
    if (gTerminalOurs == 0 && (gKeySettingsArmed != 0 || gRestoreLength > 0) && inForeground()) {
        if (gKeySettingsArmed != 0) tcsetattr(STDIN_FILENO, TCSANOW, &gKeySettings);
        const std::sig_atomic_t length = gSetupLength;
        if (length > 0) writeAll(gSetupBytes, static_cast<std::size_t>(length));
        gTerminalOurs = 1;
    }
    gContinued = 1;
    errno = saved;
}

void installSuspendHandler();

// Ctrl-Z: the terminal as it was, then the stop itself; the handler goes on
// once the process is continued.
extern "C" void onSuspend(int) {
    const int saved = errno;
    giveTerminalBack();
    gStopped = 1;
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(SIGTSTP);
    // Continued (onContinue has run).
    installSuspendHandler();
    errno = saved;
}

extern "C" void onResize(int) { gResized = 1; }

extern "C" void restoreAtExit() { emergencyRestore(); }

// Installs the handler unless the signal was ignored when the program
// started: whoever started it meant that to hold.
void install(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction old {};
    if (sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
    for (int s : {SIGTSTP, SIGCONT, SIGWINCH, SIGTTOU}) sigaddset(&action.sa_mask, s);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

void installSuspendHandler() { install(SIGTSTP, onSuspend, SA_RESTART); }

void arm(std::string_view bytes, const Keyboard* keyboard) {
    gTerminalOurs = 0;
    gRestoreLength = 0;
    gRestoreSettingsArmed = 0;
    gKeySettingsArmed = 0;
    if (!bytes.empty() && bytes.size() <= sizeof gRestoreBytes) {
        std::memcpy(gRestoreBytes, bytes.data(), bytes.size());
        gRestoreLength = static_cast<std::sig_atomic_t>(bytes.size());
    }
    if (keyboard != nullptr && keyboard->savedSettings(gRestoreSettings)) gRestoreSettingsArmed = 1;
    if (keyboard != nullptr && keyboard->keySettings(gKeySettings)) gKeySettingsArmed = 1;
    gTerminalOurs = 1;
    static const bool registered = std::atexit(restoreAtExit) == 0;
    (void)registered;
}

// The restore bytes for a new window size, while the rest stays armed.
void rearmBytes(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > sizeof gRestoreBytes) return;
    gRestoreLength = 0;
    std::memcpy(gRestoreBytes, bytes.data(), bytes.size());
    gRestoreLength = static_cast<std::sig_atomic_t>(bytes.size());
}

void rearmSetup(std::string_view bytes) {
    gSetupLength = 0;
    if (bytes.size() > sizeof gSetupBytes) return;
    std::memcpy(gSetupBytes, bytes.data(), bytes.size());
    gSetupLength = static_cast<std::sig_atomic_t>(bytes.size());
}

void disarm() {
    gTerminalOurs = 0;
    gSetupLength = 0;
    gRestoreLength = 0;
    gRestoreSettingsArmed = 0;
    gKeySettingsArmed = 0;
}

// Whether standard output takes more within a short wait; used once the
// run is stopping, so that a stalled reader cannot hold the end.
bool writableSoon(int fd) {
    struct pollfd p {};
    p.fd = fd;
    p.events = POLLOUT;
    return poll(&p, 1, 100) > 0 && (p.revents & POLLOUT) != 0;
}

// Standard output as a stream: each write is one system call unless the
// system takes only part of it. A write that fails is noted, and the stream
// takes nothing more (a closed pipe still ends the process by SIGPIPE).
// Once the run is stopping, a reader that takes nothing for a moment gets
// nothing more: the stop must not wait for a stalled pipe or terminal.
class DescriptorSink : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    void write(const char* data, std::size_t n) override {
        while (n > 0 && failure_ == 0) {
            std::size_t chunk = n;
            if (gStopSignal != 0) {
                if (!writableSoon(fd_)) return;
                chunk = std::min<std::size_t>(n, PIPE_BUF);  // taken without waiting
            }
            const ssize_t written = ::write(fd_, data, chunk);
            if (written >= 0) {
                data += written;
                n -= static_cast<std::size_t>(written);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                struct pollfd p {};
                p.fd = fd_;
                p.events = POLLOUT;
                poll(&p, 1, gStopSignal != 0 ? 100 : -1);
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
// below, so it is made before them and outlives them. `service` is run
// while the keyboard waits, so that a continue or a resize is answered
// then too.
struct StandardStreams {
    explicit StandardStreams(bool withKeyboard)
        : out(STDOUT_FILENO),
          keyboard(withKeyboard ? std::make_unique<Keyboard>(STDIN_FILENO,
                                                             [this] {
                                                                 if (service) service();
                                                                 return pendingStopSignal() != 0;
                                                             })
                                : nullptr) {}
    DescriptorSink out;
    std::unique_ptr<Keyboard> keyboard;
    std::function<void()> service;
    // The terminal is not the process's now (stopped or in the background).
    bool away = false;
};

// After a continue: the keyboard and the screen follow whether the process
// has the terminal again (the handler has set it up) or runs without it
// (`away`). A job brought to the foreground while it runs gets no continue,
// so while away the foreground is looked at each time.
void answerJobControl(Keyboard* keyboard, ScreenConsole* screen, bool& away) {
    if (gContinued != 0) {
        gContinued = 0;
        const bool stopped = gStopped != 0;
        gStopped = 0;
        if (gTerminalOurs != 0) {
            away = false;
            if (keyboard != nullptr) keyboard->settingsTakenAgain();
            if (screen != nullptr && (stopped || screen->held())) screen->resume();
        } else {
            away = true;
            if (keyboard != nullptr) keyboard->settingsGivenBack();
            if (screen != nullptr) screen->holdOutput();
        }
    } else if (away && inForeground()) {
        away = false;
        if (keyboard != nullptr) keyboard->applySettingsAgain();
        gTerminalOurs = 1;
        if (screen != nullptr) screen->resume();
    }
}

class StandardScreenConsole final : private StandardStreams, public ScreenConsole {
public:
    explicit StandardScreenConsole(const ConsoleSetup& setup)
        : StandardStreams(setup.keyboard),
          ScreenConsole(out, setup.rows, setup.columns, setup.colour, keyboard.get()) {
        arm(restoreSequence(), keyboard.get());
        service = [this] {
            answerSignals();
            ScreenConsole::flush();
        };
    }
    int writeFailure() const override { return out.failure(); }
    ~StandardScreenConsole() override {
        service = nullptr;
        try {
            answerSignals();
            restore();
        } catch (...) {
            // The terminal cannot be written; its settings are back anyway.
        }
        disarm();
    }
    void flush() override {
        answerSignals();
        std::string setup = setupSequence();
        if (setup != armedSetup_) {
            rearmSetup(setup);
            armedSetup_ = std::move(setup);
        }
        ScreenConsole::flush();
    }
    int pollKey() override {
        answerSignals();
        return ScreenConsole::pollKey();
    }
    void refresh() override { answerSignals(); }

private:
    std::string armedSetup_;

    void answerSignals() {
        if (gContinued == 0 && gResized == 0 && !away) return;
        answerJobControl(keyboard.get(), this, away);
        if (gResized != 0) {
            gResized = 0;
            struct winsize size {};
            if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
                ScreenConsole::flush();  // what was drawn for the old size
                resize(size.ws_row, size.ws_col);
                rearmBytes(restoreSequence());
            }
        }
    }
};

class StandardBatchConsole final : private StandardStreams, public BatchConsole {
public:
    explicit StandardBatchConsole(const ConsoleSetup& setup)
        : StandardStreams(setup.keyboard), BatchConsole(out, keyboard.get()) {
        arm({}, keyboard.get());
        service = [this] { answerJobControl(keyboard.get(), nullptr, away); };
    }
    int writeFailure() const override { return out.failure(); }
    ~StandardBatchConsole() override {
        service = nullptr;
        try {
            flush();
        } catch (...) {
            // Nowhere left to report it.
        }
        answerJobControl(keyboard.get(), nullptr, away);
        if (keyboard) keyboard->restore();
        disarm();
    }
    int pollKey() override {
        answerJobControl(keyboard.get(), nullptr, away);
        return BatchConsole::pollKey();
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
    // Started in the background (`pellux prog &`): the terminal belongs to
    // the foreground job, so the run changes none of its settings and
    // writes plain text, as into a file.
    const bool background = stdoutIsTerminal && !inForeground();
    ConsoleSetup setup = chooseConsoleSetup(stdoutIsTerminal, isatty(STDIN_FILENO) == 1, std::getenv("TERM"),
                                            std::getenv("NO_COLOR"), size.ws_row, size.ws_col);
    if (background) setup.screen = setup.keyboard = false;
    return setup;
}

std::unique_ptr<Console> makeConsole(const ConsoleSetup& setup) {
    if (setup.screen) return std::make_unique<StandardScreenConsole>(setup);
    return std::make_unique<StandardBatchConsole>(setup);
}

void installSignalHandlers() {
    // No SA_RESTART for the stop signals: a waiting read or open ends with
    // EINTR and the stop is seen.
    for (int s : kStopSignals) install(s, onStopSignal, 0);
    installSuspendHandler();
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    // A write past the file size limit is an ordinary write failure.
    std::signal(SIGXFSZ, SIG_IGN);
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
    // Not fatal after all (it cannot be for these four): end as a shell
    // would report it.
    std::_Exit(128 + signalNumber);
}

}  // namespace pellux
