#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace pellux {

// A failure of the environment (a file that cannot be created, read or
// written). The run ends with "pellux: FILE: WHAT: REASON" and status 2.
class EnvironmentError : public std::runtime_error {
public:
    EnvironmentError(std::string file, const std::string& what, const std::string& reason)
        : std::runtime_error(file + ": " + what + ": " + reason), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// Thrown to end the run early with an exit status (the keyboard abort, a
// signal); files are closed with what they hold on the way out.
struct RunStopped {
    int exitStatus;
    int signal;  // the signal that asked for the stop, or 0
};

// The stop a signal asked for: status 128 plus its number, as a shell
// reports a process that the signal ended (pellux then dies by it).
inline RunStopped stopBySignal(int signal) { return {128 + signal, signal}; }

}  // namespace pellux
