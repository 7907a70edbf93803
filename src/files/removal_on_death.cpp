#include "files/removal_on_death.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pellux {

namespace {

// Enough for the outputs of a run (HEX, cross-reference, the HTML page, two
// images, the symbol file) as a temporary and an earlier file each, and
// room to spare.
constexpr int kSlots = 16;

enum SlotState : int { Free = 0, Filling = 1, Always = 2, RegularOnly = 3 };

// Only a signal handler needs these: the one mutable state of this file.
struct Slot {
    volatile std::sig_atomic_t state = Free;
    char path[PATH_MAX];
};
Slot gSlots[kSlots];

extern "C" void removeAndDie(int signalNumber) {
    const int saved = errno;
    removeHeldFiles();
    errno = saved;
    // SA_RESETHAND put the default action back, and SA_NODEFER lets it act now.
    raise(signalNumber);
}

}  // namespace

int holdForRemoval(const std::string& path, bool onlyRegular) {
    if (path.empty() || path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = gSlots[i];
        if (slot.state != Free) continue;
        slot.state = Filling;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.state = onlyRegular ? RegularOnly : Always;
        return i;
    }
    return -1;
}

void releaseRemoval(int slot) {
    if (slot >= 0 && slot < kSlots) gSlots[slot].state = Free;
}

void removeHeldFiles() {
    for (Slot& slot : gSlots) {
        const std::sig_atomic_t state = slot.state;
        if (state != Always && state != RegularOnly) continue;
        struct stat info {};
        if (state == Always || (lstat(slot.path, &info) == 0 && S_ISREG(info.st_mode))) unlink(slot.path);
        slot.state = Free;
    }
}

void installRemovalOnFatalSignals() {
    for (int signalNumber : {SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF}) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = removeAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace pellux
