#pragma once
// A diagnostic of pass 2, an error or a warning, as a value that every
// output renders its own way (the listing, the console, standard error, the
// HTML page) and an editor or a test takes as it is. It views texts owned
// by the run and lives for the call of report only: a sink that keeps one
// copies it (a warning on every line of a long source makes no allocation).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/warnings.h"

namespace pellux {

enum class Severity : std::uint8_t { Error, Warning };

// Why another line is named beside the one a diagnostic is given on.
enum class RelatedRole : std::uint8_t {
    OverwrittenBytes,  // the earlier line whose bytes these go over
};

// Bytes [first, end) of the line as read from the file: before tabs are
// expanded, NUL bytes counted, 0 the line's first byte. That is what an
// editor counts; the listing's columns are those of the expanded text.
struct ColumnRange {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

struct RelatedLocation {
    RelatedRole role = RelatedRole::OverwrittenBytes;
    std::string_view file;
    std::uint64_t physicalLine = 0;
    std::uint64_t listingLine = 0;
    // Where the message names the line ("line N") as [namedAt, namedAt +
    // namedLength): a page that numbers its lines otherwise puts its own.
    std::size_t namedAt = 0;
    std::size_t namedLength = 0;
};

struct Diagnostic {
    Severity severity = Severity::Error;
    WarningCause cause = WarningCause::Count;  // Count for an error
    // The source as opened, shown safely.
    std::string_view file;
    // The line's number in the file (every line read counts, TITLE and
    // EJECT lines too) and the listing's number of it.
    std::uint64_t physicalLine = 0;
    std::int64_t listingLine = 0;
    // The field the message is about, where it is known.
    std::optional<ColumnRange> columns;
    std::string_view message;
    std::span<const RelatedLocation> related;
    // The message is known to hold only printable ASCII: no byte of it is
    // shown as a glyph.
    bool plainAscii = false;
};

class DiagnosticSink {
public:
    virtual ~DiagnosticSink() = default;
    virtual void report(const Diagnostic& diagnostic) = 0;
    // False for a sink that never reads the columns: where no sink of a
    // run reads them, they are not worked out.
    virtual bool readsColumns() const { return true; }
};

// Where a field of the current line lies in the line as read: field is a
// view of the line's text as the passes read it (tabs expanded); nothing
// for a text that is not part of it.
class FieldColumns {
public:
    virtual ~FieldColumns() = default;
    virtual std::optional<ColumnRange> columnsOf(std::string_view field) const = 0;
};

}  // namespace pellux
