#pragma once
// The keyboard of a terminal: standard input switched to single keys without
// echo. Ctrl-C still raises SIGINT (ISIG stays on). The terminal's settings
// come back on restore() and on destruction.
#include <termios.h>

#include <functional>
#include <optional>
#include <string>

namespace pellux {

class Keyboard {
public:
    // The bytes of one key press arrive together, a person's next key much
    // later.
    static constexpr int kDefaultSequenceWaitMs = 40;

    // Takes over the terminal on fd (standard input by default). stopRequested
    // is asked while waiting for a key; when it answers true, waitKey returns
    // with nothing read. On a descriptor that is not a terminal the settings
    // are left alone and keys are still read from it. sequenceWaitMs is how
    // long the rest of an escape sequence may take to follow its Esc before
    // the Esc counts as a key of its own.
    explicit Keyboard(int fd = 0, std::function<bool()> stopRequested = {},
                      int sequenceWaitMs = kDefaultSequenceWaitMs);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // One waiting key without waiting for one, or kNoKey. A lone Esc is
    // kEscKey; the escape sequences of cursor and function keys are taken
    // whole and give kNoKey. Takes at most one key a call.
    int pollKey();
    // Waits for one key of any kind and takes it; returns early, taking
    // nothing, once stopRequested answers true or the input has ended.
    void waitKey();

    // Puts the terminal settings back, dropping keys not read; idempotent.
    void restore();

    // The settings to put back, for a restore from a signal handler; false
    // when the descriptor is not a terminal.
    bool savedSettings(struct termios& settings) const;
    // The settings of single keys, which a signal handler puts in place
    // again after a stop; false when they are not in place.
    bool keySettings(struct termios& settings) const;
    // A signal handler has put the saved settings back (a stop), or the
    // single-key settings in place again (a continue in the foreground).
    void settingsGivenBack() { modified_ = false; }
    void settingsTakenAgain() { modified_ = isTerminal_ && raw_.has_value(); }
    // Puts the single-key settings in place again itself (the process was
    // brought to the foreground without a continue).
    void applySettingsAgain();

private:
    enum class KeyKind { None, Esc, Plain, Sequence };
    struct Key {
        KeyKind kind = KeyKind::None;
        int code = 0;
    };

    Key takeKey();
    // Reads what is waiting into pending_, waiting at most timeoutMs for the
    // first byte; false when nothing came.
    bool readMore(int timeoutMs);
    bool stopping() const { return stopRequested_ && stopRequested_(); }
    // False while the single-key settings are given back (the process is
    // stopped or in the background): no key is read then.
    bool reading() const { return !raw_ || modified_; }

    int fd_;
    std::function<bool()> stopRequested_;
    int sequenceWaitMs_;
    struct termios saved_ {};
    std::optional<struct termios> raw_;
    bool isTerminal_ = false;
    bool modified_ = false;
    bool closed_ = false;
    std::string pending_;
};

}  // namespace pellux
