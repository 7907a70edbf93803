#pragma once
// The base protocol: messages as "Content-Length: N\r\n\r\n" and N bytes
// of JSON, read from a stream of bytes and written to another.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pellux::lsp {

// Where the bytes come from: standard input, or a text in the tests.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    // Up to `size` bytes into data, waiting for at least one; 0 at the end.
    virtual std::size_t read(char* data, std::size_t size) = 0;
    // True when a read would not wait (bytes ready, or the end).
    virtual bool ready() = 0;
};

// Standard input (or any descriptor).
class DescriptorInput final : public ByteInput {
public:
    explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}
    std::size_t read(char* data, std::size_t size) override;
    bool ready() override;

private:
    int descriptor_;
};

// A fixed text, all of it ready at once.
class TextInput final : public ByteInput {
public:
    explicit TextInput(std::string text) : text_(std::move(text)) {}
    std::size_t read(char* data, std::size_t size) override;
    bool ready() override { return true; }

private:
    std::string text_;
    std::size_t position_ = 0;
};

struct Frame {
    enum class Kind { Message, Malformed, End } kind = Kind::End;
    std::string body;
    // Malformed: what was wrong with the header.
    std::string problem;
};

// Largest body taken; a longer one is refused and passed over.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;

class FrameReader {
public:
    explicit FrameReader(ByteInput& input) : input_(input) {}
    // The next message, a malformed header (passed over), or the end.
    Frame next();
    // True when the next frame can be read without waiting.
    bool ready();

private:
    bool fill();
    // Takes n bytes from the buffer, reading more as needed; false at the end.
    bool take(std::size_t n, std::string* into);

    ByteInput& input_;
    std::string buffer_;
    std::size_t position_ = 0;
};

// A body framed for the wire.
std::string framed(std::string_view body);

}  // namespace pellux::lsp
