#include "console/signals.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/held_output.h"
#include "console/keyboard.h"
#include "console/terminal.h"
#include "files/removal_on_death.h"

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
// The held text for standard error that a stop by Ctrl-Z (or a second stop
// signal) writes out first, or null.
std::atomic<HeldOutput*> gHeldOnSuspend{nullptr};
static_assert(std::atomic<HeldOutput*>::is_always_lock_free);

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
bool processInForeground() {
    pid_t owner = tcgetpgrp(STDIN_FILENO);
    if (owner == -1) owner = tcgetpgrp(STDOUT_FILENO);
    return owner == -1 || owner == getpgrp();
}

extern "C" void onStopSignal(int signalNumber) {
    if (gStopSignal == 0) {
        gStopSignal = signalNumber;
        return;
    }
    // A second signal: the clean-up is stuck or the user insists. What is
    // held for standard error still goes out, unless the main flow was
    // writing it.
    const int saved = errno;
    removeHeldFiles();
    emergencyRestore();
    if (HeldOutput* held = gHeldOnSuspend.load()) held->writeFromSignalHandler();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);  // delivered when this handler returns
    errno = saved;
}

extern "C" void onContinue(int) {
    const int saved = errno;
    // In the foreground the keys are single keys again at once; the screen
    // is set up again by the console at its next chance.
    if (gTerminalOurs == 0 && (gKeySettingsArmed != 0 || gRestoreLength > 0) && processInForeground()) {
        if (gKeySettingsArmed != 0) tcsetattr(STDIN_FILENO, TCSANOW, &gKeySettings);
        const std::sig_atomic_t length = gSetupLength;
        if (length > 0) writeAll(gSetupBytes, static_cast<std::size_t>(length));
        gTerminalOurs = 1;
    }
    gContinued = 1;
    errno = saved;
}

// The signal's default action, now: unblocked, as it is inside its handler.
void raiseWithDefaultAction(int signalNumber) {
    std::signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signalNumber);
}

void installSuspendHandler();

// Ctrl-Z: the terminal as it was, then the stop itself; the handler goes on
// once the process is continued.
extern "C" void onSuspend(int) {
    const int saved = errno;
    giveTerminalBack();
    if (HeldOutput* held = gHeldOnSuspend.load()) held->writeFromSignalHandler();
    gStopped = 1;
    raiseWithDefaultAction(SIGTSTP);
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

}  // namespace

namespace signals {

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

bool inForeground() { return processInForeground(); }
bool stopping() { return gStopSignal != 0; }
bool news() { return gContinued != 0 || gResized != 0; }

bool takeContinued(bool& stopped) {
    if (gContinued == 0) return false;
    gContinued = 0;
    stopped = gStopped != 0;
    gStopped = 0;
    return true;
}

bool terminalOurs() { return gTerminalOurs != 0; }
void terminalTakenAgain() { gTerminalOurs = 1; }

bool takeResized() {
    if (gResized == 0) return false;
    gResized = 0;
    return true;
}

}  // namespace signals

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

void writeOnSuspend(HeldOutput* output) { gHeldOnSuspend.store(output); }

void holdSignalsUntilExit() {
    sigset_t held;
    sigfillset(&held);
    // Faults of the program itself cannot be held.
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&held, s);
    sigprocmask(SIG_BLOCK, &held, nullptr);
}

int pendingStopSignal() { return gStopSignal; }

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kStopSignals) sigaddset(&set, s);
    return set;
}

void reraiseSignal(int signalNumber) {
    raiseWithDefaultAction(signalNumber);
    // Not fatal after all (it cannot be for these four): end as a shell
    // would report it.
    std::_Exit(128 + signalNumber);
}

}  // namespace pellux
