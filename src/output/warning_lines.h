#pragma once
// The warnings of a run: each written to standard error as
// "SOURCE:LINE: warning: MESSAGE" when it is given, in the form of
// --gnu-errors, and the first kKept of them kept, in the order given, for
// whatever shows them later (a source can give one on every line; the
// memory of a run must not grow with its length).
#include <cstdint>
#include <string>
#include <vector>

#include "core/warnings.h"
#include "output/diagnostics.h"
#include "output/named_line.h"

namespace pellux {

struct Warning {
    std::uint64_t line = 0;
    WarningCause cause = WarningCause::Count;
    std::string message;
    NamedLine named;
};

class WarningLines final : public WarningReporter {
public:
    explicit WarningLines(GnuErrorLines lines) : lines_(std::move(lines)) {}

    // The line that the next warnings are given on; each cause once there.
    void startLine(std::uint64_t line) {
        line_ = line;
        givenOnLine_ = 0;
    }
    std::uint64_t line() const { return line_; }
    bool wants(WarningCause cause) const override { return (givenOnLine_ & bitOf(cause)) == 0; }
    void warn(WarningCause cause, std::string_view message) override { warnNaming(cause, message, {}); }
    // warn, with the earlier line that the message names.
    void warnNaming(WarningCause cause, std::string_view message, NamedLine named);
    // warnNaming, the message written as by warnWritten: writeMessage
    // (MessageText&) returns the NamedLine of what it wrote.
    template <typename WriteMessage>
    void warnWrittenNaming(WarningCause cause, WriteMessage writeMessage) {
        if (!wants(cause)) return;
        MessageText& message = messageBuffer();
        message.clear();
        const NamedLine named = writeMessage(message);
        warnNaming(cause, message.view(), named);
    }
    static constexpr std::size_t kKept = 10000;
    // The first kKept warnings given.
    const std::vector<Warning>& given() const { return given_; }
    // All warnings given, kept or not.
    std::uint64_t count() const { return count_; }

private:
    static std::uint32_t bitOf(WarningCause cause) { return std::uint32_t{1} << static_cast<unsigned>(cause); }

    GnuErrorLines lines_;
    std::uint64_t line_ = 0;
    std::uint32_t givenOnLine_ = 0;
    std::vector<Warning> given_;
    std::uint64_t count_ = 0;
};

}  // namespace pellux
