#pragma once
// FileWatch on Linux inotify. Each watched name's folder is watched (and the
// folder of the file a symbolic link leads to), and its events filtered by
// name, so that a file replaced by a rename is followed. The kernel sends
// SIGIO when events come, so saved() costs a flag test until then.
#include <signal.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/file_watch.h"

namespace pellux {

class InotifyWatch : public FileWatch {
public:
    // stopRequested tells whether a stop was asked for; the stop signals
    // are held while it is asked, so that none is missed before a wait.
    // Throws EnvironmentError when inotify is not to be had.
    InotifyWatch(int (*stopRequested)(), const sigset_t& stopSignals);
    ~InotifyWatch() override;
    InotifyWatch(const InotifyWatch&) = delete;
    InotifyWatch& operator=(const InotifyWatch&) = delete;

    void watch(const std::vector<std::string>& names) override;
    void forget() override;
    bool saved() override;
    bool waitForSave() override;

private:
    // Reads the events that wait; true when one is a save of a watched file.
    bool takeEvents();

    int fd_;
    int (*stopRequested_)();
    sigset_t stopSignals_;
    // Watch descriptor -> folder, and the (descriptor, name) pairs watched.
    std::map<int, std::string> folders_;
    std::set<std::pair<int, std::string>> names_;
    bool saved_ = false;
    // A watched folder that was removed or moved away, once one was.
    std::string lostFolder_;
};

}  // namespace pellux
