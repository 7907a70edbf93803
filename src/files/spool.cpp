/*
 * Holds written text in memory pieces until a write would pass the limit, then moves it all to a
 * scratch file that takes the later writes too. Reading back thus finds the text in one place.
 */
#include "files/spool.h"

#include <algorithm>

namespace pellux {

void SpoolSink::write(const char* data, std::size_t n) {
    // Reaching the limit exactly still fits: with a limit of 100 and 60 held, 40 more stay in
    // memory, 41 do not.
    if (!file_ && held_ + n > memoryLimit_) {
        file_ = files_.createScratch(name_);
        for (const std::string& piece : pieces_) file_->write(piece.data(), piece.size());
        pieces_.clear();
        pieces_.shrink_to_fit();
    }
    if (file_) {
        file_->write(data, n);
        return;
    }
    // Pieces of a megabyte: few allocations, and read back in steps that a
    // text file writes without copying them.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    // A write is not split, so one above a megabyte gets a piece of its own size.
    if (pieces_.empty() || pieces_.back().size() + n > pieces_.back().capacity()) {
        pieces_.emplace_back();
        pieces_.back().reserve(std::max(kPiece, n));
    }
    pieces_.back().append(data, n);
    held_ += n;
}

void SpoolSink::close() {
    if (file_) file_->close();
}

void SpoolSink::readBack(const std::function<void(std::string_view)>& take) {
    for (const std::string& piece : pieces_) take(piece);
    if (!file_) return;
    file_->rewind();
    std::string chunk(64 * 1024, '\0');
    while (const std::size_t got = file_->read(chunk.data(), chunk.size())) take(std::string_view(chunk.data(), got));
}

}  // namespace pellux
