/*
 * Turns each error or warning the assembler reports into an editor diagnostic appended to the
 * caller's vector. The file name is mapped to an index of the analysis and the text to UTF-8. If
 * the line came from a macro expansion, the diagnostic is moved to the call, and the place it was
 * first reported at becomes a related line.
 */
#include "lsp/diagnostics_bridge.h"

#include <array>
#include <string>

#include "lsp/document_text.h"

namespace pellux::lsp {

namespace {

// Indexed by the numeric value of WarningCause, so the order must follow the enumerators. A
// surplus name fails to compile, but a missing one only leaves an empty code at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(WarningCause::Count)> kWarningCodes{
    "forward-reference",  "borrowed-value",      "ignored-text",           "operator-ignored",
    "register-as-number", "text-as-number",      "fraction-rounded",       "value-cut",
    "signed-hexadecimal", "overwritten-bytes",   "past-address-space",     "ignored-operand",
    "mnemonic-as-label",  "label-before-origin", "not-eight-bit-register", "move-memory-to-memory",
    "storage-backwards",  "subtitle-column",     "doubled-apostrophe",     "cross-reference-late",
    "after-end",          "if-bit-disagrees",    "ignored-control",
};

std::string relatedMessage(RelatedRole role) {
    switch (role) {
    case RelatedRole::OverwrittenBytes: return "the bytes gone over were produced here";
    case RelatedRole::MacroCall: return "the macro call that expands to this line";
    case RelatedRole::MacroBodyLine: return "the line of the macro this line was expanded from";
    }
    return {};
}

}  // namespace

std::string_view warningCode(WarningCause cause) {
    const auto index = static_cast<std::size_t>(cause);
    // A value outside the table gives an empty code instead of a read past the array.
    return index < kWarningCodes.size() ? kWarningCodes[index] : std::string_view();
}

void DiagnosticsBridge::report(const pellux::Diagnostic& diagnostic) {
    // The entry is filled in place through this reference, so nothing may be added to the vector
    // until report returns, not even by the two callbacks.
    Diagnostic& kept = kept_.emplace_back();
    kept.severity = diagnostic.severity == pellux::Severity::Error ? Severity::Error : Severity::Warning;
    kept.file = fileOf(diagnostic.file);
    kept.physicalLine = diagnostic.physicalLine;
    kept.columns = diagnostic.columns;
    kept.message = glyphsOf(diagnostic.message);
    if (diagnostic.severity == pellux::Severity::Warning) kept.code = warningCode(diagnostic.cause);
    // The callback gets the diagnostic as reported, before any line is moved.
    const std::optional<SourceLine> call = callOf_ ? callOf_(diagnostic) : std::nullopt;
    if (!call) {
        for (const RelatedLocation& related : diagnostic.related)
            kept.related.push_back({fileOf(related.file), related.physicalLine, relatedMessage(related.role)});
        return;
    }
    // On the call, the whole of it: the body line carries the message too,
    // then a call between the two, when the expansion was nested.
    kept.related.push_back({kept.file, kept.physicalLine, "expanded from this line: " + kept.message});
    // The reported place was pushed as related just above; overwriting it earlier would lose the
    // body line.
    kept.file = call->file;
    kept.physicalLine = call->line;
    // The columns were counted in the body line and would mark unrelated characters of the call.
    kept.columns.reset();
    for (const RelatedLocation& related : diagnostic.related) {
        if (related.role != RelatedRole::MacroCall) continue;
        const RelatedLine inner{fileOf(related.file), related.physicalLine, relatedMessage(related.role)};
        if (inner.file != call->file || inner.physicalLine != call->line) kept.related.push_back(inner);
    }
}

}  // namespace pellux::lsp
