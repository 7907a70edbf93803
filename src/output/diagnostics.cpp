#include "output/diagnostics.h"

#include <algorithm>
#include <charconv>

#include "console/cp437.h"
#include "output/text_forms.h"

namespace pellux {

using namespace std::string_view_literals;

void GnuErrorLines::report(const Diagnostic& diagnostic) {
    const bool error = diagnostic.severity == Severity::Error;
    if (!(error ? errors_ : warnings_)) return;
    // A line of another file (one the source includes) names that file.
    if (!diagnostic.file.empty() && diagnostic.file != std::string_view(head_).substr(0, sourceLength_ - 1)) {
        out_->append(diagnostic.file);
        out_->append(":" + std::to_string(diagnostic.physicalLine) + (error ? ": error: " : ": warning: "));
        appendCp437AsUtf8(*out_, diagnostic.message);
        out_->endLine();
        lastLine_ = 0;
        head_.resize(sourceLength_);
        return;
    }
    if (head_.size() == sourceLength_ || diagnostic.physicalLine != lastLine_ || diagnostic.severity != lastSeverity_) {
        lastLine_ = diagnostic.physicalLine;
        lastSeverity_ = diagnostic.severity;
        char middle[64];
        char* at = std::to_chars(middle, middle + 24, lastLine_).ptr;
        at = std::copy_n(error ? ": error: " : ": warning: ", error ? 9 : 11, at);
        head_.resize(sourceLength_);
        head_.append(middle, static_cast<std::size_t>(at - middle));
    }
    out_->append(head_);
    appendCp437AsUtf8(*out_, diagnostic.message);
    out_->endLine();
}

void ListingErrors::report(const Diagnostic& diagnostic) {
    if (diagnostic.severity != Severity::Error) return;
    TextFile& listing = listing_.file();
    listing.writeText("****");
    listing.writeText(diagnostic.message);
    listing.writeText(" in");
    listing.writeText(numberItem(diagnostic.listingLine));
    listing.writeText(" below.");
    listing.writeLineEnd();
    listing_.countListingLine();
}

void ConsoleErrors::report(const Diagnostic& diagnostic) {
    if (diagnostic.severity != Severity::Error) return;
    console_.writeText("****");
    console_.writeText(diagnostic.message);
    console_.writeText(" in");
    console_.writeText(numberItem(diagnostic.listingLine));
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
                 .related = {}});
}

}  // namespace pellux
