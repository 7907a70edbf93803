/*
 * Turns a stream of bytes into framed messages and puts the same framing around outgoing bodies.
 * FrameReader::next reads a header byte by byte from a buffer that fill tops up from the input,
 * then has take move the body into the frame. They share the buffer and its read position, so
 * bytes read beyond one frame wait there for the next call. Broken headers and oversized bodies
 * come back as Malformed, and End is kept for an input that stops before the first header byte.
 */
#include "lsp/framing.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace pellux::lsp {

std::size_t DescriptorInput::read(char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(descriptor_, data, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return 0;  // a failed input ends the session like its end
    }
}

// The zero timeout makes poll answer at once. A hangup or an error counts as ready too, since a
// read would not wait then either.
bool DescriptorInput::ready() {
    pollfd probe{descriptor_, POLLIN, 0};
    return ::poll(&probe, 1, 0) > 0;
}

std::size_t TextInput::read(char* data, std::size_t size) {
    const std::size_t n = std::min(size, text_.size() - position_);
    std::memcpy(data, text_.data() + position_, n);
    position_ += n;
    return n;
}

bool FrameReader::fill() {
    // Storage is emptied only when every byte in it was consumed; otherwise read bytes would pile
    // up for the whole session.
    if (position_ > 0 && position_ == buffer_.size()) {
        buffer_.clear();
        position_ = 0;
    }
    char chunk[65536];
    const std::size_t got = input_.read(chunk, sizeof chunk);
    if (got == 0) return false;
    buffer_.append(chunk, got);
    return true;
}

// With a null `into` the bytes are dropped piece by piece, so skipping a huge body never holds
// more than the buffered chunk.
bool FrameReader::take(std::size_t n, std::string* into) {
    while (n > 0) {
        if (position_ == buffer_.size() && !fill()) return false;
        const std::size_t part = std::min(n, buffer_.size() - position_);
        if (into) into->append(buffer_, position_, part);
        position_ += part;
        n -= part;
    }
    return true;
}

bool FrameReader::ready() { return position_ < buffer_.size() || input_.ready(); }

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

}  // namespace

Frame FrameReader::next() {
    // The header: lines up to an empty one.
    std::size_t length = 0;
    bool haveLength = false;
    std::string problem;
    bool anyHeaderByte = false;
    for (;;) {
        std::string line;
        for (;;) {
            if (position_ == buffer_.size() && !fill()) {
                if (!anyHeaderByte) return {};
                return {Frame::Kind::Malformed, {}, "the input ended inside a header"};
            }
            const char c = buffer_[position_++];
            anyHeaderByte = true;
            if (c == '\n') break;
            // The rest of a longer line is consumed but not kept, which bounds the memory one
            // header line can use.
            if (line.size() < 4096) line.push_back(c);
        }
        // Lines ending in a bare \n are accepted as well as \r\n.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            if (!haveLength && problem.empty()) problem = "no Content-Length header";
            break;
        }
        if (startsWithNoCase(line, "content-length:")) {
            std::string_view digits = std::string_view(line).substr(15);
            while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
            while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
            // from_chars must use up all the digits: "12x" stops at the x and is refused, as are a
            // sign and a number too large for size_t.
            const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
            if (failure != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
                problem = "a Content-Length that is no number";
            } else {
                haveLength = true;
            }
        } else if (line.find(':') == std::string::npos) {
            problem = "a header line without a colon";
        }
    }
    if (!problem.empty()) return {Frame::Kind::Malformed, {}, problem};
    if (length > kMaxBodyBytes) {
        // Passed over, so that the next message is read in step.
        if (!take(length, nullptr)) return {Frame::Kind::Malformed, {}, "the input ended inside a body"};
        return {Frame::Kind::Malformed, {}, "a body longer than the server takes"};
    }
    Frame frame{Frame::Kind::Message, {}, {}};
    frame.body.reserve(length);
    if (!take(length, &frame.body)) return {Frame::Kind::Malformed, {}, "the input ended inside a body"};
    return frame;
}

// The length counts bytes, not characters: "{}" becomes "Content-Length: 2", a blank line and the
// two bytes.
std::string framed(std::string_view body) {
    std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out.append(body);
    return out;
}

}  // namespace pellux::lsp
