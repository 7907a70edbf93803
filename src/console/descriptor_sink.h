#pragma once
// A standard stream (output or error) as a byte sink.
#include <cstddef>

#include "files/byte_stream.h"

namespace pellux {

// Whether the descriptor takes more within a short wait (100 ms).
// Async-signal-safe.
bool writableSoon(int fd);

// Each write is one system call unless the system takes only part of it. A
// write that fails is noted, and the stream takes nothing more (a closed
// pipe still ends the process by SIGPIPE). Once the run is stopping, a
// reader that takes nothing for a moment gets nothing more: the stop must
// not wait for a stalled pipe or terminal.
class DescriptorSink : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    void write(const char* data, std::size_t n) override;
    void close() override {}
    // The error number of the first write that failed, or 0.
    int failure() const { return failure_; }

private:
    int fd_;
    int failure_ = 0;
};

}  // namespace pellux
