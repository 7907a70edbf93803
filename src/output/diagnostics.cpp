#include "output/diagnostics.h"

#include <algorithm>

#include "console/cp437.h"
#include "core/warning_text.h"
#include "output/text_forms.h"

namespace pellux {

using namespace std::string_view_literals;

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
        out_->append(diagnostic.file);
        out_->append(":" + std::to_string(diagnostic.physicalLine) + (error ? ": error: " : ": warning: "));
        appendCp437AsUtf8(*out_, diagnostic.message);
        out_->endLine();
        writeMacroCallLines(*out_, diagnostic);
        lastLine_ = 0;
        headLength_ = sourceLength_;
        return;
    }
    if (headLength_ == sourceLength_ || diagnostic.physicalLine != lastLine_ || diagnostic.severity != lastSeverity_) {
        lastLine_ = diagnostic.physicalLine;
        lastSeverity_ = diagnostic.severity;
        // Up to 20 digits and 11 bytes of kind.
        char digits[20];
        char* const end = digits + sizeof digits;
        char* at = std::copy(decimalDigitsBefore(end, lastLine_), end, head_.data() + sourceLength_);
        at = std::copy_n(error ? ": error: " : ": warning: ", error ? 9 : 11, at);
        headLength_ = static_cast<std::size_t>(at - head_.data());
    }
    const std::string_view head(head_.data(), headLength_);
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
