#include "console/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "console/console.h"

namespace pellux {
namespace {

// How often waitKey looks at the stop request when no signal wakes it.
constexpr int kStopCheckMs = 100;
// Longer control sequences than this are not keys; give up on them.
constexpr std::size_t kLongestSequence = 32;

constexpr char kEsc = 0x1B;

}  // namespace

Keyboard::Keyboard(int fd, std::function<bool()> stopRequested, int sequenceWaitMs)
    : fd_(fd), stopRequested_(std::move(stopRequested)), sequenceWaitMs_(sequenceWaitMs) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    isTerminal_ = true;
    struct termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_lflag |= ISIG;
    // Reads return at once with what is there, which may be nothing.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &raw) == 0) {
        modified_ = true;
        raw_ = raw;
    }
}

Keyboard::~Keyboard() { restore(); }

void Keyboard::restore() {
    if (!modified_) return;
    // Keys typed during the run were meant for it (and ignored there), not
    // for whatever reads the terminal next.
    tcflush(fd_, TCIFLUSH);
    tcsetattr(fd_, TCSANOW, &saved_);
    modified_ = false;
}

bool Keyboard::savedSettings(struct termios& settings) const {
    if (!isTerminal_) return false;
    settings = saved_;
    return true;
}

void Keyboard::applySettingsAgain() {
    if (modified_ || !raw_) return;
    if (tcsetattr(fd_, TCSANOW, &*raw_) == 0) modified_ = true;
}

bool Keyboard::keySettings(struct termios& settings) const {
    if (!raw_) return false;
    settings = *raw_;
    return true;
}

bool Keyboard::readMore(int timeoutMs) {
    struct pollfd p {};
    p.fd = fd_;
    p.events = POLLIN;
    int ready = poll(&p, 1, timeoutMs);
    if (ready <= 0) return false;  // nothing, or a signal came (EINTR)
    if ((p.revents & POLLIN) == 0) {
        closed_ = true;  // hung up or not readable at all
        return false;
    }
    char buffer[256];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n == 0) closed_ = true;  // readable yet empty: the end of the input
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

Keyboard::Key Keyboard::takeKey() {
    if (pending_.empty() && !readMore(0)) return {};
    const unsigned char first = static_cast<unsigned char>(pending_[0]);
    if (first != kEsc) {
        // A character typed on a UTF-8 terminal is one key of several bytes.
        std::size_t length = 1;
        if (first >= 0xC0) {
            while (length < pending_.size() && length < 4 &&
                   (static_cast<unsigned char>(pending_[length]) & 0xC0) == 0x80)
                ++length;
        }
        pending_.erase(0, length);
        return {KeyKind::Plain, first};
    }
    if (pending_.size() == 1 && !readMore(sequenceWaitMs_)) {
        pending_.clear();
        return {KeyKind::Esc, kEscKey};
    }
    const char second = pending_[1];
    if (second != '[' && second != 'O') {
        // Esc and another key typed before this look, or Esc twice: this
        // one alone, the next on the next call. (Alt with a key sends the
        // same bytes and so counts as Esc too.)
        pending_.erase(0, 1);
        return {KeyKind::Esc, kEscKey};
    }
    // The end of the sequence starting at pending_[0], or 0 while it is
    // still incomplete.
    auto sequenceEnd = [this, second]() -> std::size_t {
        if (second == '[') {
            // CSI: parameter and intermediate bytes, then a final 40H-7EH.
            for (std::size_t i = 2; i < pending_.size(); ++i) {
                const unsigned char c = static_cast<unsigned char>(pending_[i]);
                if (c >= 0x40 && c <= 0x7E) return i + 1;
                if (c < 0x20 || c > 0x3F) return i;  // broken off: stop before it
            }
            return 0;
        }
        return pending_.size() >= 3 ? 3 : 0;  // SS3: Esc O and one byte
    };
    std::size_t end = sequenceEnd();
    while (end == 0 && pending_.size() < kLongestSequence && readMore(sequenceWaitMs_)) end = sequenceEnd();
    if (end == 0) end = pending_.size();
    pending_.erase(0, end);
    return {KeyKind::Sequence, 0};
}

int Keyboard::pollKey() {
    if (!reading()) return kNoKey;
    Key key = takeKey();
    return key.kind == KeyKind::Esc || key.kind == KeyKind::Plain ? key.code : kNoKey;
}

void Keyboard::waitKey() {
    while (!stopping()) {
        if (!reading()) {
            poll(nullptr, 0, kStopCheckMs);  // until the terminal is ours again
            continue;
        }
        if (takeKey().kind != KeyKind::None || closed_) return;
        // Sleeps until a byte comes, a signal interrupts (EINTR), or the
        // next look at the stop request is due.
        readMore(kStopCheckMs);
    }
}

}  // namespace pellux
