#include "console/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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
#include "console/descriptor_sink.h"
#include "console/held_output.h"
#include "files/byte_stream.h"
#include "console/keyboard.h"
#include "console/screen_console.h"
#include "console/signals.h"

namespace pellux {
namespace {

// What a console on the standard streams owns; a base class of the consoles
// below, so it is made before them and outlives them. `service` is run
// while the keyboard waits, so that a continue or a resize is answered
// then too.
struct StandardStreams {
    StandardStreams(bool withKeyboard, HeldOutput* heldErrors)
        : out(STDOUT_FILENO),
          standardError(heldErrors),
          keyboard(withKeyboard ? std::make_unique<Keyboard>(STDIN_FILENO,
                                                             [this] {
                                                                 if (service) service();
                                                                 return pendingStopSignal() != 0;
                                                             })
                                : nullptr) {}
    DescriptorSink out;
    HeldOutput* standardError;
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
    bool stopped = false;
    if (signals::takeContinued(stopped)) {
        if (signals::terminalOurs()) {
            away = false;
            if (keyboard != nullptr) keyboard->settingsTakenAgain();
            if (screen != nullptr && (stopped || screen->held())) screen->resume();
        } else {
            away = true;
            if (keyboard != nullptr) keyboard->settingsGivenBack();
            if (screen != nullptr) screen->holdOutput();
        }
    } else if (away && signals::inForeground()) {
        away = false;
        if (keyboard != nullptr) keyboard->applySettingsAgain();
        signals::terminalTakenAgain();
        if (screen != nullptr) screen->resume();
    }
}

class StandardScreenConsole final : private StandardStreams, public ScreenConsole {
public:
    StandardScreenConsole(const ConsoleSetup& setup, HeldOutput* heldErrors)
        : StandardStreams(setup.keyboard, heldErrors),
          ScreenConsole(out, setup.rows, setup.columns, setup.colour, keyboard.get()) {
        signals::arm(restoreSequence(), keyboard.get());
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
        signals::disarm();
    }
    void flush() override {
        answerSignals();
        if (standardError != nullptr) standardError->flush();
        std::string setup = setupSequence();
        if (setup != armedSetup_) {
            signals::rearmSetup(setup);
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
        if (!signals::news() && !away) return;
        answerJobControl(keyboard.get(), this, away);
        if (signals::takeResized()) {
            struct winsize size {};
            if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
                ScreenConsole::flush();  // what was drawn for the old size
                resize(size.ws_row, size.ws_col);
                signals::rearmBytes(restoreSequence());
            }
        }
    }
};

class StandardBatchConsole final : private StandardStreams, public BatchConsole {
public:
    StandardBatchConsole(const ConsoleSetup& setup, HeldOutput* heldErrors)
        : StandardStreams(setup.keyboard, heldErrors), BatchConsole(out, keyboard.get()) {
        signals::arm({}, keyboard.get());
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
        signals::disarm();
    }
    int pollKey() override {
        answerJobControl(keyboard.get(), nullptr, away);
        return BatchConsole::pollKey();
    }
    void flush() override {
        if (standardError != nullptr) standardError->flush();
        BatchConsole::flush();
    }
};

// Both descriptors lead to one terminal device.
bool sameTerminal(int first, int second) {
    struct stat a {};
    struct stat b {};
    return isatty(first) == 1 && isatty(second) == 1 && fstat(first, &a) == 0 && fstat(second, &b) == 0 &&
           a.st_rdev == b.st_rdev;
}

}  // namespace

ConsoleSetup chooseConsoleSetup(bool stdoutIsTerminal, bool stdinIsTerminal, const char* term, const char* noColor,
                                int windowRows, int windowColumns) {
    ConsoleSetup setup;
    setup.screen = stdoutIsTerminal && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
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
    const bool background = stdoutIsTerminal && !signals::inForeground();
    ConsoleSetup setup = chooseConsoleSetup(stdoutIsTerminal, isatty(STDIN_FILENO) == 1, std::getenv("TERM"),
                                            std::getenv("NO_COLOR"), size.ws_row, size.ws_col);
    if (background) setup.screen = setup.keyboard = false;
    setup.errorsOnTerminal = stdoutIsTerminal && sameTerminal(STDOUT_FILENO, STDERR_FILENO);
    return setup;
}

std::unique_ptr<Console> makeConsole(const ConsoleSetup& setup, HeldOutput* standardError) {
    if (setup.screen) return std::make_unique<StandardScreenConsole>(setup, standardError);
    return std::make_unique<StandardBatchConsole>(setup, standardError);
}

std::int64_t steadyMilliseconds() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace pellux
