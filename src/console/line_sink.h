#pragma once
// A stream of text lines that a line is formed in piece by piece, so that
// a writer with a buffer of its own takes the pieces straight into it and
// a report on every line copies its text once.
#include <cstddef>
#include <span>
#include <string_view>

namespace pellux {

class LineSink {
public:
    virtual ~LineSink() = default;
    // A piece of the line being formed.
    virtual void append(std::string_view piece) = 0;
    // Ends the line being formed; it goes out whole, with a line end.
    virtual void endLine() = 0;

    void writeLine(std::string_view text) {
        append(text);
        endLine();
    }
    // Free bytes of the writer's buffer right after the line being formed
    // (at least wanted of them where it can), which a piece may be written
    // into in place and then ended with endLineWritten, with no other call
    // between; none for a writer without a buffer of its own.
    virtual std::span<char> roomInLine(std::size_t wanted) {
        (void)wanted;
        return {};
    }
    // Ends the line being formed, with the bytes written at the start of
    // the room that roomInLine gave.
    virtual void endLineWritten(std::size_t bytes) {
        (void)bytes;
        endLine();
    }
    // A whole line of two pieces, for a writer that takes it in one step.
    virtual void writeJoinedLine(std::string_view head, std::string_view text) {
        append(head);
        append(text);
        endLine();
    }
};

}  // namespace pellux
