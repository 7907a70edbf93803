#include "console/held_output.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "console/descriptor_sink.h"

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

void HeldOutput::writeLine(std::string_view text) {
    const std::size_t length = text.size() + 1;
    if (static_cast<std::size_t>(held_) + length > kSize) flush();
    if (length > kSize) {
        // Longer than the buffer: written at once, between two flushes.
        flushing_ = 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        struct Done {
            volatile std::sig_atomic_t& flushing;
            ~Done() { flushing = 0; }
        } done{flushing_};
        sink_.write(text.data(), text.size());
        sink_.write("\n", 1);
        return;
    }
    char* const end = buffer_.get() + held_;
    std::memcpy(end, text.data(), text.size());
    end[text.size()] = '\n';
    // The bytes are in place before a handler can see them counted.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    held_ = static_cast<std::sig_atomic_t>(static_cast<std::size_t>(held_) + length);
}

void HeldOutput::flush() {
    if (held_ == 0) return;
    flushing_ = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // Emptied also when the write fails, so that no text goes out twice.
    struct Empty {
        HeldOutput& output;
        ~Empty() {
            output.held_ = 0;
            output.written_ = 0;
            std::atomic_signal_fence(std::memory_order_seq_cst);
            output.flushing_ = 0;
        }
    } empty{*this};
    const auto from = static_cast<std::size_t>(written_);
    const auto to = static_cast<std::size_t>(held_);
    if (from < to) sink_.write(buffer_.get() + from, to - from);
}

void HeldOutput::writeFromSignalHandler() {
    if (flushing_ != 0) return;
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
