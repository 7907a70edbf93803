/*
 * Renders diagnostics as lines for editors, the listing and the console, or keeps copies of them.
 * reportErrorIn builds a Diagnostic from the state of the pass and hands it to one sink.
 * GnuErrorLines keeps its last head in head_ and edits the number there; headLength_ equal to
 * sourceLength_ means that none stands formed. A warning given as text must be finished before
 * another report, because both steps share head_, room_ and message_.
 */
#include "output/diagnostics.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"
#include "core/warning_text.h"
#include "output/text_forms.h"

namespace pellux {

using namespace std::string_view_literals;

// The note stays empty when no related location is a macro call or body line. A call in 12 and a
// body line in 5 give " (macro call in 12, body line in 5)".
std::string macroCallNote(const Diagnostic& diagnostic) {
    std::string note;
    for (const RelatedLocation& related : diagnostic.related) {
        if (related.role != RelatedRole::MacroCall && related.role != RelatedRole::MacroBodyLine) continue;
        note += note.empty() ? " (" : ", ";
        note += related.role == RelatedRole::MacroCall ? "macro call in " : "body line in ";
        note += std::to_string(related.listingLine);
    }
    return note.empty() ? note : note + ")";
}

namespace {

// file:line: note: macro call, for each call the line was expanded from.
void writeMacroCallLines(LineSink& out, const Diagnostic& diagnostic) {
    // Body lines are skipped, and the number is the physical line in the call's own file, where
    // macroCallNote gives listing lines.
    for (const RelatedLocation& related : diagnostic.related) {
        if (related.role != RelatedRole::MacroCall) continue;
        out.append(related.file);
        out.append(":" + std::to_string(related.physicalLine) + ": note: macro call");
        out.endLine();
    }
}

}  // namespace

void GnuErrorLines::report(const Diagnostic& diagnostic) {
    const bool error = diagnostic.severity == Severity::Error;
    if (!(error ? errors_ : warnings_)) return;
    // A line of another file (one the source includes) names that file.
    if (!diagnostic.file.empty() && diagnostic.file != std::string_view(head_).substr(0, sourceLength_ - 1)) {
        // An empty file name counts as the source and does not come here. The head in head_ names
        // the source, so this one is built apart from it.
        out_->append(diagnostic.file);
        out_->append(":" + std::to_string(diagnostic.physicalLine) + (error ? ": error: " : ": warning: "));
        appendCp437AsUtf8(*out_, diagnostic.message);
        out_->endLine();
        writeMacroCallLines(*out_, diagnostic);
        lastLine_ = 0;
        headLength_ = sourceLength_;
        return;
    }
    const std::string_view head = headOf(diagnostic.physicalLine, diagnostic.severity);
    if (diagnostic.plainAscii) {
        out_->writeJoinedLine(head, diagnostic.message);
    } else {
        out_->append(head);
        appendCp437AsUtf8(*out_, diagnostic.message);
        out_->endLine();
    }
    if (diagnostic.related.empty()) return;
    writeMacroCallLines(*out_, diagnostic);
    lastLine_ = 0;
    headLength_ = sourceLength_;
}

std::string_view GnuErrorLines::formHead(std::uint64_t physicalLine, Severity severity) {
    const bool formed = headLength_ != sourceLength_ && severity == lastSeverity_;
    if (formed && physicalLine == lastLine_ + 1) {
        // The next line, whose number ends in 9: counted up in place, unless
        // a digit more is needed.
        const std::size_t kindLength = severity == Severity::Error ? 9 : 11;
        // at starts just past the last digit. Trailing nines turn to 0 and the digit before them
        // goes up: 1299 becomes 1300. With 99 no such digit is left, so the code below forms 100
        // over the zeros.
        std::size_t at = headLength_ - kindLength;
        while (at > sourceLength_ && head_[at - 1] == '9') head_[--at] = '0';
        if (at > sourceLength_) {
            ++head_[at - 1];
            lastLine_ = physicalLine;
            return {head_.data(), headLength_};
        }
    }
    lastLine_ = physicalLine;
    lastSeverity_ = severity;
    const bool error = severity == Severity::Error;
    // Up to 20 digits, then 11 bytes of kind, formed in a scratch buffer
    // and moved in 32 fixed bytes (kMiddleRoom holds them).
    static_assert(kMiddleRoom >= 32);
    char scratch[64] = {};
    char* const end = scratch + 20;
    // For 42, at is end - 2 and an error adds 2 + 9 bytes to the head; the two spaces that pad its
    // kind to 11 are moved but not counted. Even from the last digit, the 32 bytes stay inside
    // scratch.
    const char* const at = decimalDigitsBefore(end, lastLine_);
    std::memcpy(end, error ? ": error:   " : ": warning: ", 11);
    std::memcpy(head_.data() + sourceLength_, at, 32);
    headLength_ = sourceLength_ + static_cast<std::size_t>(end - at) + (error ? 9 : 11);
    return {head_.data(), headLength_};
}

// report takes an empty file name as the source too; here the name itself must match.
bool GnuErrorLines::takesWarningTexts(std::string_view file) const {
    return warnings_ && file == std::string_view(head_).substr(0, sourceLength_ - 1);
}

MessageText& GnuErrorLines::startWarningApart(std::string_view head) {
    out_->append(head);
    // With room_ null, finishWarningElsewhere knows that the head is already written and adds the
    // message alone.
    headInRoom_ = 0;
    room_ = nullptr;
    message_.clear();
    return message_;
}

void GnuErrorLines::finishWarningElsewhere(const MessageText& message) {
    const bool inRoom = room_ != nullptr && message.isIn(room_);
    if (inRoom && message.plainAscii()) {
        room_ = nullptr;
        // Head and message already stand one behind the other in the room: a head of 20 bytes and
        // a message of 30 end the line at 50.
        out_->endLineWritten(headInRoom_ + message.size());
        return;
    }
    // The bytes are moved out of the room before the head goes where it
    // already stands and the glyphs or the bytes behind it.
    glyphSource_.assign(message.view());
    if (room_ != nullptr) out_->append(std::string_view(head_.data(), headInRoom_));
    room_ = nullptr;
    if (message.plainAscii()) {
        out_->append(glyphSource_);
    } else {
        appendCp437AsUtf8(*out_, glyphSource_);
    }
    out_->endLine();
}

void ListingErrors::report(const Diagnostic& diagnostic) {
    if (diagnostic.severity != Severity::Error) return;
    TextFile& listing = listing_.file();
    listing.writeText("****");
    listing.writeText(diagnostic.message);
    listing.writeText(" in");
    listing.writeText(numberItem(diagnostic.listingLine));
    listing.writeText(" below");
    if (!diagnostic.related.empty()) listing.writeText(macroCallNote(diagnostic));
    listing.writeText(".");
    listing.writeLineEnd();
    // The error line went straight to the file, so the listing is told of it separately to keep
    // its count of lines.
    listing_.countListingLine();
}

void ConsoleErrors::report(const Diagnostic& diagnostic) {
    if (diagnostic.severity != Severity::Error) return;
    console_.writeText("****");
    console_.writeText(diagnostic.message);
    console_.writeText(" in");
    console_.writeText(numberItem(diagnostic.listingLine));
    if (!diagnostic.related.empty()) console_.writeText(macroCallNote(diagnostic));
    console_.writeLineEnd();
}

void CollectedDiagnostics::report(const Diagnostic& diagnostic) {
    // kept refers into all, so nothing may be added to all before the copying is done.
    CollectedDiagnostic& kept = all.emplace_back();
    kept.severity = diagnostic.severity;
    kept.cause = diagnostic.cause;
    kept.file = diagnostic.file;
    kept.physicalLine = diagnostic.physicalLine;
    kept.listingLine = diagnostic.listingLine;
    kept.columns = diagnostic.columns;
    kept.message = diagnostic.message;
    for (const RelatedLocation& related : diagnostic.related)
        kept.related.push_back({related.role, std::string(related.file), related.physicalLine, related.listingLine,
                                related.namedAt, related.namedLength});
}

void ListingFaults::reportErrorIn(std::string_view field, std::string_view message) {
    line_.lineHasError = true;
    console_.beep();
    ++run_.errorCount;
    // Both numbers go along: the lines for editors print physicalLine, the listing and the console
    // listingLine. Columns are looked up only when the sink reads them, and plainAscii false sends
    // the message through the glyph conversion.
    out_.report({.severity = Severity::Error,
                 .cause = WarningCause::Count,
                 .file = file_,
                 .physicalLine = run_.physicalLine,
                 .listingLine = run_.lineNumber,
                 .columns = out_.readsColumns() ? columns_.columnsOf(field) : std::nullopt,
                 .message = message,
                 .related = {},
                 .plainAscii = false});
}

}  // namespace pellux
