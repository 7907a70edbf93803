#include "console/held_output.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "console/descriptor_sink.h"
#include "files/environment_error.h"

namespace pellux {

static_assert(HeldOutput::kSize <= static_cast<std::size_t>(SIG_ATOMIC_MAX));

HeldOutput::HeldOutput(ByteSink& sink, int descriptor)
    : sink_(sink), descriptor_(descriptor), buffer_(std::make_unique<char[]>(kSize)) {}

HeldOutput::~HeldOutput() {
    try {
        flush();
    } catch (...) {
        // Nothing is left to tell it to.
    }
}

void HeldOutput::append(std::string_view piece) {
    if (!spilling_ && forming_ + piece.size() > kSize) makeRoom(piece.size());
    if (spilling_) {
        writeNow(piece.data(), piece.size());
        return;
    }
    std::memcpy(buffer_.get() + forming_, piece.data(), piece.size());
    forming_ += piece.size();
}

void HeldOutput::endLineMakingRoom() {
    if (!spilling_ && forming_ == kSize) makeRoom(1);
    if (spilling_) {
        spilling_ = false;
        writeNow("\n", 1);
        return;
    }
    endLine();
}

void HeldOutput::writeJoinedLine(std::string_view head, std::string_view text) {
    const std::size_t size = head.size() + text.size() + 1;
    if (spilling_ || forming_ + size > kSize) {
        LineSink::writeJoinedLine(head, text);
        return;
    }
    char* const at = buffer_.get() + forming_;
    std::memcpy(at, head.data(), head.size());
    std::memcpy(at + head.size(), text.data(), text.size());
    at[size - 1] = '\n';
    forming_ += size;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    held_ = static_cast<std::sig_atomic_t>(forming_);
}

std::span<char> HeldOutput::roomAfterEmptying(std::size_t wanted) {
    if (spilling_) return {};
    if (kSize - forming_ < wanted) empty();
    return {buffer_.get() + forming_, kSize - forming_};
}

void HeldOutput::makeRoom(std::size_t bytes) {
    empty();
    if (forming_ + bytes <= kSize) return;
    spilling_ = true;
    const std::size_t formed = forming_;
    forming_ = 0;
    writeNow(buffer_.get(), formed);
}

void HeldOutput::writeNow(const char* data, std::size_t size) {
    flushing_ = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    struct Done {
        volatile std::sig_atomic_t& flushing;
        ~Done() { flushing = 0; }
    } done{flushing_};
    put(data, size);
}

void HeldOutput::put(const char* data, std::size_t size) {
    if (overflow_ == nullptr) {
        sink_.write(data, size);
        return;
    }
    overflowed_ = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    try {
        overflow_->write(data, size);
    } catch (const EnvironmentError&) {
        // Drawn over the screen rather than lost.
        writeBack(*std::exchange(overflow_, nullptr));
        sink_.write(data, size);
    }
}

void HeldOutput::holdBack(SpoolSink& overflow) { overflow_ = &overflow; }

void HeldOutput::release() {
    SpoolSink* const spool = std::exchange(overflow_, nullptr);
    if (spool == nullptr) return;
    writeBack(*spool);
    flush();
}

void HeldOutput::writeBack(SpoolSink& spool) {
    if (overflowed_ != 0) {
        try {
            spool.readBack([this](std::string_view piece) { sink_.write(piece.data(), piece.size()); });
        } catch (const EnvironmentError&) {
            // The scratch file cannot be read back; what is held still goes out.
        }
    }
    overflowed_ = 0;
}

void HeldOutput::flush() {
    if (overflow_ == nullptr) empty();
}

void HeldOutput::empty() {
    if (held_ == 0) return;
    flushing_ = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // Emptied also when the write fails, so that no text goes out twice.
    struct Empty {
        HeldOutput& output;
        ~Empty() {
            // The line being formed moves to the front.
            const auto lines = static_cast<std::size_t>(output.held_);
            std::memmove(output.buffer_.get(), output.buffer_.get() + lines, output.forming_ - lines);
            output.forming_ -= lines;
            output.held_ = 0;
            output.written_ = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            output.flushing_ = 0;
        }
    } empty{*this};
    const auto from = static_cast<std::size_t>(written_);
    const auto to = static_cast<std::size_t>(held_);
    if (from < to) put(buffer_.get() + from, to - from);
}

void HeldOutput::writeFromSignalHandler() {
    if (flushing_ != 0 || overflowed_ != 0) return;
    auto from = static_cast<std::size_t>(written_);
    const auto to = static_cast<std::size_t>(held_);
    while (from < to && writableSoon(descriptor_)) {
        const ssize_t put = ::write(descriptor_, buffer_.get() + from, std::min<std::size_t>(to - from, PIPE_BUF));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        from += static_cast<std::size_t>(put);
    }
    written_ = static_cast<std::sig_atomic_t>(from);
}

}  // namespace pellux
