#pragma once
// A stream of text lines that a line is formed in piece by piece, so that
// a writer with a buffer of its own takes the pieces straight into it and
// a report on every line copies its text once.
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
    // A whole line of two pieces, for a writer that takes it in one step.
    virtual void writeJoinedLine(std::string_view head, std::string_view text) {
        append(head);
        append(text);
        endLine();
    }
};

}  // namespace pellux
