#pragma once
// The warnings of a run as they are given: each cause once a line, each
// warning counted and handed as a Diagnostic to the run's sink (standard
// error, the HTML page, an editor), about the field where it is known.
// Where standard error is the only sink, a warning written as a message
// is formed straight in its line there, and no Diagnostic is made.
#include <cstdint>
#include <string_view>

#include "core/diagnostic.h"
#include "core/warnings.h"
#include "output/diagnostics.h"

namespace pellux {

class WarningLines final : public WarningReporter {
public:
    // Where the warnings of pass 2 go, and the source as opened (shown
    // safely); out, columns and file outlive the pass.
    void attach(DiagnosticSink& out, const FieldColumns& columns, std::string_view file) {
        out_ = &out;
        text_ = dynamic_cast<GnuErrorLines*>(&out);
        if (text_ && !text_->takesWarningTexts(file)) text_ = nullptr;
        columns_ = out.readsColumns() ? &columns : nullptr;
        file_ = file;
    }

    // The line that the next warnings are given on; each cause once there.
    void startLine(std::uint64_t physicalLine, std::int64_t listingLine) {
        line_ = physicalLine;
        listingLine_ = listingLine;
        givenOnLine_ = 0;
    }
    std::uint64_t line() const { return line_; }
    std::int64_t listingLine() const { return listingLine_; }
    void warnIn(WarningCause cause, std::string_view field, std::string_view message) override {
        warnAbout(cause, field, message, {});
    }
    // warnIn, with the other lines that the message names.
    // plainAscii: the message holds printable ASCII only.
    void warnAbout(WarningCause cause, std::string_view field, std::string_view message,
                   std::span<const RelatedLocation> related, bool plainAscii = false);
    // warnAbout, the message written as by warnWritten: writeMessage
    // (MessageText&, RelatedLocation&) fills in the line it names.
    template <typename WriteMessage>
    void warnWrittenNaming(WarningCause cause, WriteMessage writeMessage) {
        if (!wants(cause)) return;
        MessageText& message = startWritten();
        RelatedLocation related{};
        related.file = file_;
        writeMessage(message, related);
        if (text_) {
            finishText(cause, message);
            return;
        }
        warnAbout(cause, {}, message.view(), {&related, 1}, message.plainAscii());
    }
    // Whether the related location of warnWrittenNaming is read: not where
    // standard error alone takes the texts.
    bool readsRelated() const { return text_ == nullptr; }
    // All warnings given.
    std::uint64_t count() const { return count_; }

protected:
    MessageText& startWritten() override {
        return text_ ? text_->startWarning(line_) : WarningReporter::startWritten();
    }
    void warnWrittenIn(WarningCause cause, std::string_view field, const MessageText& message) override {
        if (text_) {
            finishText(cause, message);
            return;
        }
        warnAbout(cause, field, message.view(), {}, message.plainAscii());
    }

private:
    // A warning formed where text_ writes it.
    void finishText(WarningCause cause, const MessageText& message) {
        givenOnLine_ |= bitOf(cause);
        ++count_;
        text_->finishWarning(message);
    }

    DiagnosticSink* out_ = nullptr;
    // out_ when it is standard error alone, which takes the warnings'
    // texts formed in place, with no Diagnostic.
    GnuErrorLines* text_ = nullptr;
    // Null where no sink reads the columns.
    const FieldColumns* columns_ = nullptr;
    std::string_view file_;
    std::uint64_t line_ = 0;
    std::int64_t listingLine_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace pellux
