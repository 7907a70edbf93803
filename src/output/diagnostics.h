#pragma once
// The diagnostics of pass 2 as each output renders them, the fan-out that
// hands each one to all of them, and the reporter of pass 2's faults.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/held_output.h"
#include "console/line_sink.h"
#include "core/current_line.h"
#include "core/diagnostic.h"
#include "core/message_text.h"
#include "core/fault_reporter.h"
#include "core/pass_control.h"
#include "output/listing.h"

namespace pellux {

// Reports for editors and build logs, one line each on standard error:
// "SOURCE:LINE: KIND: MESSAGE". SOURCE is the file as opened and LINE the
// line's number in that file (every line read counts, TITLE and EJECT
// lines too), so an editor lands on the line; the listing keeps its own
// numbering. The errors with --gnu-errors, the warnings with -W.
// " (macro call in N, body line in M)": where an expanded line comes from.
std::string macroCallNote(const Diagnostic& diagnostic);

class GnuErrorLines final : public DiagnosticSink {
public:
    GnuErrorLines(const std::string& sourceName, LineSink& out, bool errors, bool warnings)
        : out_(&out),
          held_(dynamic_cast<HeldOutput*>(&out)),
          head_(sourceName + ':'),
          errors_(errors),
          warnings_(warnings) {
        head_.resize(sourceLength_ + kMiddleRoom + kHeadStep);
    }

    // The message may hold source bytes: they are shown as glyphs.
    void report(const Diagnostic& diagnostic) override;
    bool readsColumns() const override { return false; }

    // Whether the warnings of file may come as texts, with no Diagnostic:
    // they are on, and of the source itself. Where this is their only sink
    // (WarningLines), startWarning gives the buffer that the message of one
    // on physicalLine is formed in, the room behind its head in the held
    // buffer where there is one, and finishWarning writes the line.
    bool takesWarningTexts(std::string_view file) const;
    // Inlined where the held buffer has the room (two or three warnings a
    // line of a long source), the rest out of line.
    MessageText& startWarning(std::uint64_t physicalLine) {
        const std::string_view head = headOf(physicalLine, Severity::Warning);
        const std::size_t wanted = head.size() + kHeadStep + kMessageRoom;
        if (held_ == nullptr) return startWarningIn(head, out_->roomInLine(wanted));
        return startWarningIn(head, held_->roomInLine(wanted));
    }
    void finishWarning(const MessageText& message) {
        if (held_ != nullptr && room_ != nullptr && message.isIn(room_) && message.plainAscii()) {
            room_ = nullptr;
            held_->endLineWritten(headInRoom_ + message.size());
            return;
        }
        finishWarningElsewhere(message);
    }

private:
    // "SOURCE:LINE: KIND: " of a report on physicalLine of the source:
    // inlined where it stands formed, or the line is the one after it and
    // its last digit is not 9.
    std::string_view headOf(std::uint64_t physicalLine, Severity severity) {
        if (headLength_ != sourceLength_ && severity == lastSeverity_) {
            if (physicalLine == lastLine_) return {head_.data(), headLength_};
            char& lastDigit = head_[headLength_ - (severity == Severity::Error ? 9 : 11) - 1];
            if (physicalLine == lastLine_ + 1 && lastDigit != '9') {
                ++lastDigit;
                lastLine_ = physicalLine;
                return {head_.data(), headLength_};
            }
        }
        return formHead(physicalLine, severity);
    }
    [[gnu::noinline]] std::string_view formHead(std::uint64_t physicalLine, Severity severity);
    // The message of a warning started behind head in room, if it holds
    // the head and kMessageRoom bytes; else in message_.
    MessageText& startWarningIn(std::string_view head, std::span<char> room) {
        if (room.size() < head.size() + kHeadStep + kMessageRoom) return startWarningApart(head);
        // The head in steps of fixed moves (head_ and the room have the
        // bytes for the last one), the message behind it.
        for (std::size_t at = 0; at < head.size(); at += kHeadStep)
            std::memcpy(room.data() + at, head.data() + at, kHeadStep);
        headInRoom_ = head.size();
        room_ = room.data() + head.size();
        message_.startIn(room.data() + head.size(), room.size() - head.size());
        return message_;
    }
    [[gnu::noinline]] MessageText& startWarningApart(std::string_view head);
    [[gnu::noinline]] void finishWarningElsewhere(const MessageText& message);

    LineSink* out_;
    // out_ when it is the held standard error, whose room is asked for
    // with a direct call.
    HeldOutput* held_;
    // "SOURCE:", then "LINE: KIND: " of the report made last, written in
    // place (headLength_ bytes in all): a line that gives several warnings
    // has its head formed once.
    static constexpr std::size_t kMiddleRoom = 40;
    // The head goes into the room of a warning in moves of this many bytes.
    static constexpr std::size_t kHeadStep = 32;
    // Room for most messages; a longer one moves to the buffer of its own.
    static constexpr std::size_t kMessageRoom = 512;
    std::string head_;
    std::size_t sourceLength_ = head_.size();
    std::size_t headLength_ = sourceLength_;
    std::uint64_t lastLine_ = 0;
    Severity lastSeverity_ = Severity::Error;
    bool errors_;
    bool warnings_;
    // The warning being formed, and the room of out_ it was started in
    // (null for none) behind the headInRoom_ bytes of its head.
    MessageText message_;
    const char* room_ = nullptr;
    std::size_t headInRoom_ = 0;
    // The bytes of a message shown as glyphs, moved out of the room first.
    std::string glyphSource_;
};

// An error in the listing, "****MESSAGE in N below." above its statement.
class ListingErrors final : public DiagnosticSink {
public:
    explicit ListingErrors(Listing& listing) : listing_(listing) {}
    void report(const Diagnostic& diagnostic) override;
    bool readsColumns() const override { return false; }

private:
    Listing& listing_;
};

// An error on the console, "****MESSAGE in N", before the faulty line.
class ConsoleErrors final : public DiagnosticSink {
public:
    explicit ConsoleErrors(Console& console) : console_(console) {}
    void report(const Diagnostic& diagnostic) override;
    bool readsColumns() const override { return false; }

private:
    Console& console_;
};

// Hands each diagnostic to every sink added, in the order added.
class DiagnosticFanOut final : public DiagnosticSink {
public:
    void add(DiagnosticSink* sink) {
        if (!sink) return;
        sinks_.push_back(sink);
        readsColumns_ = readsColumns_ || sink->readsColumns();
    }
    void report(const Diagnostic& diagnostic) override {
        for (DiagnosticSink* sink : sinks_) sink->report(diagnostic);
    }
    bool readsColumns() const override { return readsColumns_; }

private:
    std::vector<DiagnosticSink*> sinks_;
    bool readsColumns_ = false;
};

// A diagnostic with copies of its texts, for whoever keeps them after the
// call (tests, an editor).
struct CollectedRelated {
    RelatedRole role = RelatedRole::OverwrittenBytes;
    std::string file;
    std::uint64_t physicalLine = 0;
    std::uint64_t listingLine = 0;
    std::size_t namedAt = 0;
    std::size_t namedLength = 0;
};

struct CollectedDiagnostic {
    Severity severity = Severity::Error;
    WarningCause cause = WarningCause::Count;
    std::string file;
    std::uint64_t physicalLine = 0;
    std::int64_t listingLine = 0;
    std::optional<ColumnRange> columns;
    std::string message;
    std::vector<CollectedRelated> related;
};

class CollectedDiagnostics final : public DiagnosticSink {
public:
    void report(const Diagnostic& diagnostic) override;
    std::vector<CollectedDiagnostic> all;
};

// Pass 2: a fault marks the line, counts the error and goes at once to the
// run's diagnostics, about the field where one is at fault.
class ListingFaults final : public FaultReporter {
public:
    ListingFaults(CurrentLine& line, PassControl& run, Console& console, DiagnosticSink& out,
                  const FieldColumns& columns, std::string_view file)
        : line_(line), run_(run), console_(console), out_(out), columns_(columns), file_(file) {}
    bool showsFaults() const override { return true; }
    void reportErrorIn(std::string_view field, std::string_view message) override;

private:
    CurrentLine& line_;
    PassControl& run_;
    Console& console_;
    DiagnosticSink& out_;
    const FieldColumns& columns_;
    std::string_view file_;
};

}  // namespace pellux
