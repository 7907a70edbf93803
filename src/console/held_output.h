#pragma once
// Text for standard error (warnings and error lines, one per line, and the
// failures of the run) held in one buffer and written in large chunks, as
// the listing is: a run with a warning on every line must not make a
// system call for each. The holder flushes it before every wait, before
// the console text goes out, and at the exit; a signal handler may write
// out what is held (before the process stops itself on Ctrl-Z) with
// async-signal-safe calls only.
//
// While the screen console is drawn on the terminal that standard error is
// too, the lines are held back until the console has given the terminal
// back (holdBack, release): written among its rows they would break them.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "console/line_sink.h"
#include "files/byte_stream.h"
#include "files/spool.h"

namespace pellux {

class HeldOutput final : public LineSink {
public:
    // The sink takes the chunks; a signal handler writes to the descriptor,
    // the same stream, directly.
    HeldOutput(ByteSink& sink, int descriptor);
    // Flushes; a failure then is dropped.
    ~HeldOutput();
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    // A line is formed in the buffer and held once it ends; one longer
    // than the buffer goes out as it is formed, between two flushes.
    void append(std::string_view piece) override;
    // Inlined where the buffer has the room (a warning on every line ends
    // two or three lines), the rest out of line.
    [[gnu::always_inline]] void endLine() override {
        if (spilling_ || forming_ == kSize) {
            endLineMakingRoom();
            return;
        }
        buffer_[forming_++] = '\n';
        // The bytes are in place before a handler can see them counted.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        held_ = static_cast<std::sig_atomic_t>(forming_);
    }
    void writeJoinedLine(std::string_view head, std::string_view text) override;
    // The rest of the buffer, the lines held written out first when it has
    // less than wanted bytes; none while a long line goes out as formed.
    [[gnu::always_inline]] std::span<char> roomInLine(std::size_t wanted) override {
        if (spilling_ || kSize - forming_ < wanted) return roomAfterEmptying(wanted);
        return {buffer_.get() + forming_, kSize - forming_};
    }
    [[gnu::always_inline]] void endLineWritten(std::size_t bytes) override {
        forming_ += std::min(bytes, kSize - forming_);
        endLine();
    }
    // Writes the lines held; the one being formed stays.
    void flush();
    // Async-signal-safe: writes what is held unless the handler interrupted
    // a flush (which then goes on with it); gives up on a stream that takes
    // nothing for a moment, as a stop must not wait for it.
    void writeFromSignalHandler();

    // Until release(), flushes keep the lines, and what the buffer cannot
    // take goes on into overflow, in order. A handler still writes what the
    // buffer holds (the terminal is given back then) as long as nothing
    // went into overflow, which would come first. Should overflow fail (no
    // scratch file), all is written at once and nothing more is held back.
    void holdBack(SpoolSink& overflow);
    // Writes what was held back, in order, and goes on as before.
    void release();

    static constexpr std::size_t kSize = 64 * 1024;

private:
    [[gnu::noinline]] void endLineMakingRoom();
    [[gnu::noinline]] std::span<char> roomAfterEmptying(std::size_t wanted);
    // Makes room after the line being formed for bytes more, or starts
    // writing the line out as it is formed.
    void makeRoom(std::size_t bytes);
    void writeNow(const char* data, std::size_t size);
    // Where lines go now: the stream, or overflow while held back.
    void put(const char* data, std::size_t size);
    // The lines that the buffer holds go out (or into overflow); the one
    // being formed moves to the front.
    void empty();
    // Writes what went into overflow.
    void writeBack(SpoolSink& spool);

    ByteSink& sink_;
    const int descriptor_;
    std::unique_ptr<char[]> buffer_;
    // Bytes held, and how many of them a handler has written; changed by a
    // handler only while no flush is under way.
    volatile std::sig_atomic_t held_ = 0;
    volatile std::sig_atomic_t written_ = 0;
    volatile std::sig_atomic_t flushing_ = 0;
    // The end of the line being formed, which starts at held_.
    std::size_t forming_ = 0;
    // The line being formed is too long to hold and goes out as formed.
    bool spilling_ = false;
    SpoolSink* overflow_ = nullptr;
    // Something went into overflow: a handler must not write what is after it.
    volatile std::sig_atomic_t overflowed_ = 0;
};

}  // namespace pellux
