#include "output/html_listing.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/numeric.h"
#include "core/view_offset.h"
#include "output/diagnostics.h"
#include "output/html_text.h"
#include "output/listing_columns.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

// A literal, copied in a step of its known size.
template <std::size_t N>
char* put(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// Bytes as "XX " each.
char* putBytes(char* out, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out = putHex2(out, bytes[i]);
        *out++ = ' ';
    }
    return out;
}

// What a link adds around its text, at most: '<a class="d" href="#S' and
// the number, '">' and "</a>".
constexpr std::size_t kLinkRoom = 24 + 24 + 8;

}  // namespace

void HtmlListing::labelDefined(std::string_view) {
    const auto row = static_cast<std::size_t>(table_.symbolCount);
    if (rows_.size() <= row) rows_.resize(row + 1);
    rows_[row].line = lineNumber_;
    rows_[row].equated = line_.mnemonicField == "EQU";
}

void HtmlListing::labelUsed(std::string_view name) {
    const SymbolLookup found = findSymbol(table_, name);
    const auto row = static_cast<std::size_t>(found.symbolIndex);
    if (!found.symbolFound || row >= rows_.size() || rows_[row].line == 0) return;
    LabelRow& label = rows_[row];
    label.uses.add(lineNumber_);
    std::size_t offset = 0;
    if (offsetIn(line_.sourceLine, name, offset)) links_.push_back({offset, name.size(), 'L', label.line});
}

void HtmlListing::takeLabelRow(std::size_t row, std::int64_t line, bool equated) {
    rowsGiven_ = true;
    if (rows_.size() <= row) rows_.resize(row + 1);
    rows_[row].line = line;
    rows_[row].equated = equated;
}

void HtmlListing::labelDefinedAt(std::size_t row, std::size_t offset, std::size_t length) {
    if (row < rows_.size() && rows_[row].line != 0)
        links_.push_back({offset, length, 'S', static_cast<std::int64_t>(row)});
}

void HtmlListing::labelUsedAt(std::size_t row, std::size_t offset, std::size_t length) {
    if (row >= rows_.size() || rows_[row].line == 0) return;
    rows_[row].uses.add(lineNumber_);
    links_.push_back({offset, length, 'L', rows_[row].line});
}

// Lines of the page held in memory before they go to a file: 10^5 source
// lines take about 10 MB.
constexpr std::size_t kLinesInMemory = 16u << 20;

void HtmlListing::startListing(FileSystem& files, const std::string& pagePath) {
    auto spool = std::make_unique<SpoolSink>(files, pagePath, kLinesInMemory);
    spool_ = spool.get();
    lines_ = std::make_unique<TextFile>(std::move(spool), pagePath);
}

void HtmlListing::readBackLines(const std::function<void(std::string_view)>& take) {
    if (!lines_) return;
    lines_->close();
    spool_->readBack(take);
}

void HtmlListing::report(const Diagnostic& diagnostic) {
    if (diagnostic.severity == Severity::Error) {
        if (diagnostic.related.empty())
            errorReported(diagnostic.message);
        else
            errorReported(std::string(diagnostic.message) + macroCallNote(diagnostic));
        return;
    }
    if (warnings_.size() >= kKeptWarnings) return;
    NamedLine named;
    if (!diagnostic.related.empty()) {
        const RelatedLocation& related = diagnostic.related.front();
        named = {related.physicalLine, related.namedAt, related.namedLength};
    }
    warnings_.push_back({static_cast<std::int64_t>(diagnostic.physicalLine), std::string(diagnostic.message), named});
}

void HtmlListing::errorReported(std::string_view message) {
    if (!lines_) return;
    errors_.push_back({lineNumber_, std::string(message), {}});
    std::string text = "<span class=\"e\" id=\"E" + std::to_string(errors_.size()) + "\">****";
    appendHtmlText(text, message);
    text += " in" + numberItem(lineNumber_) + " below.</span>";
    lines_->writeText(text);
    lines_->writeLineEnd();
}

void HtmlListing::noteDefinitionOn(const FinishedLine& line) {
    if (rowsGiven_) return;
    const std::int64_t lineNumber = line.lineNumber;
    // Rows are defined in line order, so the rows of earlier lines are done.
    while (nextDefinition_ < rows_.size() &&
           (rows_[nextDefinition_].line == 0 || rows_[nextDefinition_].line < lineNumber))
        ++nextDefinition_;
    if (line.label.empty()) return;
    // A label of a TITLE or EJECT line shares its number with the next line.
    for (std::size_t row = nextDefinition_; row < rows_.size() && rows_[row].line == lineNumber; ++row) {
        if (table_.symbolNames[row] != line.label) continue;
        std::size_t offset = 0;
        if (offsetIn(line.text, line.label, offset))
            links_.push_back({offset, line.label.size(), 'S', static_cast<std::int64_t>(row)});
        return;
    }
}

void HtmlListing::linkMacroName(const FinishedLine& line) {
    if (line.macroNameLength == 0 || line.macroNameAt > line.text.size() ||
        line.macroNameLength > line.text.size() - line.macroNameAt)
        return;
    if (line.definesMacro) {
        if (!macroRowOf_.try_emplace(line.lineNumber, macros_.size()).second) return;
        macros_.push_back({std::string(line.text.substr(line.macroNameAt, line.macroNameLength)), line.lineNumber, {}});
        links_.push_back({line.macroNameAt, line.macroNameLength, 'M', line.lineNumber});
        return;
    }
    // A definition not listed (hidden with the expansion holding it) has no line to link to.
    if (line.macroDefinedOn <= 0) return;
    const auto row = macroRowOf_.find(line.macroDefinedOn);
    if (row == macroRowOf_.end()) return;
    macros_[row->second].calls.add(line.lineNumber);
    links_.push_back({line.macroNameAt, line.macroNameLength, 'L', line.macroDefinedOn});
}

std::int64_t HtmlListing::listingLineOf(std::uint64_t physicalLine) const {
    const auto before = std::lower_bound(unnumbered_.begin(), unnumbered_.end(), physicalLine) - unnumbered_.begin();
    return static_cast<std::int64_t>(physicalLine) - before;
}

void HtmlListing::writeStatementLine(const FinishedLine& line) {
    // Views made by hand: no bounds check is needed, and the hot code of
    // the passes keeps its own substr inlined.
    const std::string_view shown(line.text.data(), std::min(line.text.size(), textWidth_));
    // In the order of the text; they mostly come in that order already.
    for (std::size_t i = 1; i < links_.size(); ++i)
        for (std::size_t j = i; j > 0 && links_[j - 1].offset > links_[j].offset; --j)
            std::swap(links_[j - 1], links_[j]);
    // The line number once: in the anchor and in the number field.
    number_.form(line.lineNumber);
    const std::size_t room = 64 + 14 + kLineNumberFieldSize + htmlTextRoom(shown.size()) + kLinkRoom * links_.size();
    lines_->writeLineFormed(room, [&](char* p) {
        p = put(p, "<span id=\"L");
        p = put(number_.putDigits(p), "\">");
        p = putListingColumns(p, line, number_);
        std::size_t done = 0;
        for (const Link& link : links_) {
            if (link.offset < done || link.offset >= shown.size()) continue;
            const std::size_t length = std::min(link.length, shown.size() - link.offset);
            p = putHtmlText(p, std::string_view(shown.data() + done, link.offset - done));
            p = link.kind == 'S'   ? put(p, "<a class=\"d\" href=\"#S")
                : link.kind == 'M' ? put(p, "<a class=\"d\" href=\"#M")
                                   : put(p, "<a href=\"#L");
            p = putDecimal(p, link.target);
            p = put(p, "\">");
            p = putHtmlText(p, std::string_view(shown.data() + link.offset, length));
            p = put(p, "</a>");
            done = link.offset + length;
        }
        p = putHtmlText(p, std::string_view(shown.data() + done, shown.size() - done));
        return put(p, "</span>");
    });
}

void HtmlListing::writeContinuationLines(const FinishedLine& line) {
    const std::size_t byteCount = line.bytes.size();
    if (line.mode != ListingMode::AddressAndBytes || byteCount <= 3) return;
    TextFile& text = *lines_;
    // As in the listing: groups of 3 bytes up to 6, of 20 with an empty line
    // before and after above 6.
    const std::size_t groupSize = byteCount <= 6 ? 3 : 20;
    if (byteCount > 6) text.writeLineEnd();
    for (std::size_t next = 3; next < byteCount; next += groupSize) {
        const std::size_t count = std::min(groupSize, byteCount - next);
        text.writeLineFormed(5 + 3 * count, [&](char* p) {
            p = put(p, "     ");
            return putBytes(p, line.bytes.data() + next, count);
        });
    }
    if (byteCount > 6) text.writeLineEnd();
}

void HtmlListing::listStatement(const FinishedLine& line) {
    if (line.unlisted) {
        unnumbered_.push_back(line.physicalLine);
        links_.clear();
        return;
    }
    noteDefinitionOn(line);
    linkMacroName(line);
    writeStatementLine(line);
    writeContinuationLines(line);
    links_.clear();
    map_.takeLine(line);
    lastListed_ = line.lineNumber;
}

}  // namespace pellux
