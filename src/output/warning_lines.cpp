/*
 * Records a wanted warning for the current line, then hands it to the sink as a Diagnostic, with
 * columns only when a field is given and columns_ is set.
 */
#include "output/warning_lines.h"

namespace pellux {

void WarningLines::warnAbout(WarningCause cause, std::string_view field, std::string_view message,
                             std::span<const RelatedLocation> related, bool plainAscii) {
    if (!wants(cause)) return;
    givenOnLine_ |= bitOf(cause);
    ++count_;
    // count_ has already grown here, so warnings count even with no sink attached.
    if (!out_) return;
    out_->report({.severity = Severity::Warning,
                  .cause = cause,
                  .file = file_,
                  .physicalLine = line_,
                  .listingLine = listingLine_,
                  .columns = field.empty() || !columns_ ? std::nullopt : columns_->columnsOf(field),
                  .message = message,
                  .related = related,
                  .plainAscii = plainAscii});
}

}  // namespace pellux
