#pragma once
// Text for standard error (warnings and error lines, one per line, and the
// failures of the run) held in one buffer and written in large chunks, as
// the listing is: a run with a warning on every line must not make a
// system call for each. The holder flushes it before every wait, before
// the console text goes out, and at the exit; a signal handler may write
// out what is held (before the process stops itself on Ctrl-Z) with
// async-signal-safe calls only.
#include <csignal>
#include <cstddef>
#include <memory>
#include <string_view>

#include "files/byte_stream.h"

namespace pellux {

class HeldOutput {
public:
    // The sink takes the chunks; a signal handler writes to the descriptor,
    // the same stream, directly.
    HeldOutput(ByteSink& sink, int descriptor);
    // Flushes; a failure then is dropped.
    ~HeldOutput();
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    // The text and a line end.
    void writeLine(std::string_view text);
    void flush();
    // Async-signal-safe: writes what is held unless the handler interrupted
    // a flush (which then goes on with it); gives up on a stream that takes
    // nothing for a moment, as a stop must not wait for it.
    void writeFromSignalHandler();

    static constexpr std::size_t kSize = 64 * 1024;

private:
    ByteSink& sink_;
    const int descriptor_;
    std::unique_ptr<char[]> buffer_;
    // Bytes held, and how many of them a handler has written; changed by a
    // handler only while no flush is under way.
    volatile std::sig_atomic_t held_ = 0;
    volatile std::sig_atomic_t written_ = 0;
    volatile std::sig_atomic_t flushing_ = 0;
};

}  // namespace pellux
