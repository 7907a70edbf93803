#include "output/html_page.h"

#include <algorithm>

#include "core/numeric.h"
#include "files/environment_error.h"
#include "output/html_map.h"
#include "output/html_text.h"
#include "output/symbol_dump.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

constexpr const char* kStyle =
    "body{margin:1.2em 2em;font:15px/1.4 system-ui,sans-serif;color:#1a202c;background:#fff}\r\n"
    "header{display:flex;flex-wrap:wrap;gap:1em 3em;align-items:flex-start}\r\n"
    "h1{font-size:1.5em;margin:0 0 .3em}\r\n"
    "h2{font-size:1.15em;margin:1.2em 0 .4em}\r\n"
    ".facts p{margin:.3em 0}\r\n"
    ".facts ol{margin:.2em 0 .6em;padding-left:1.6em}\r\n"
    "pre,table.symbols{font:13px/1.35 ui-monospace,monospace}\r\n"
    "pre{margin:0}\r\n"
    ".e{color:#c53030;font-weight:bold}\r\n"
    "a{color:#2b6cb0;text-decoration:none}\r\n"
    "a:hover{text-decoration:underline}\r\n"
    "a.d{font-weight:bold}\r\n"
    ":target{background:#fefcbf}\r\n"
    "figure{margin:0;display:flex;flex-wrap:wrap;align-items:flex-start;gap:1em}\r\n"
    "svg{max-width:100%;height:auto}\r\n"
    "table.symbols{border-collapse:collapse}\r\n"
    "table.symbols th,table.symbols td{padding:.05em 1.2em .05em 0;text-align:left;vertical-align:top}\r\n"
    "@media print{body{margin:0;font-size:11pt}a{color:inherit}:target{background:none}h2{break-after:avoid}}\r\n";

void putLine(TextFile& page, std::string_view text) {
    page.writeText(text);
    page.writeLineEnd();
}

void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    out.append(digits, putDecimal(digits, value));
}

// A link to a line, its number as its text.
void appendLineLink(std::string& out, std::int64_t line) {
    out += "<a href=\"#L";
    appendNumber(out, line);
    out += "\">";
    appendNumber(out, line);
    out += "</a>";
}

// A line of the source file as the page names it: under the listing's
// number, linked to it when the listing has it, and with the file's number
// too when the two differ.
std::string placeOfFileLine(std::uint64_t fileLine, const HtmlListing& listing) {
    const std::int64_t line = listing.listingLineOf(fileLine);
    const std::string place = "line " + std::to_string(line);
    std::string text = line >= 1 && line <= listing.lastListedLine()
                           ? "<a href=\"#L" + std::to_string(line) + "\">" + place + "</a>"
                           : place;
    if (static_cast<std::uint64_t>(line) != fileLine) text += " (file line " + std::to_string(fileLine) + ")";
    return text;
}

// A warning's text, the line it names (a line of the source file) put as
// placeOfFileLine puts it.
std::string warningText(const LineMessage& warning, const HtmlListing& listing) {
    const NamedLine& named = warning.named;
    const std::string_view text = warning.message;
    if (named.line == 0 || named.at > text.size() || named.length > text.size() - named.at) return htmlText(text);
    return htmlText(text.substr(0, named.at)) + placeOfFileLine(named.line, listing) +
           htmlText(text.substr(named.at + named.length));
}

// A list of reports, each linked to its line: errors (listing line numbers)
// to their error lines in the listing, warnings (lines of the source file)
// to the statement line, under the listing's number (placeOfFileLine).
void writeReports(TextFile& page, const std::vector<LineMessage>& reports, bool errors, const HtmlListing& listing) {
    if (reports.empty()) return;
    putLine(page, "<ol>");
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const LineMessage& report = reports[i];
        std::string item = "<li>";
        if (errors)
            item += "<a href=\"#E" + std::to_string(i + 1) + "\">line " + std::to_string(report.line) +
                    "</a>: " + htmlText(report.message);
        else if (report.line < 0)
            item += "line " + std::to_string(report.line) + ": " + htmlText(report.message);
        else
            item +=
                placeOfFileLine(static_cast<std::uint64_t>(report.line), listing) + ": " + warningText(report, listing);
        putLine(page, item + "</li>");
    }
    putLine(page, "</ol>");
}

// The labels that stand for addresses, in address order.
std::vector<AddressLabel> addressLabels(const HtmlListing& listing, const SymbolTable& symbols) {
    std::vector<AddressLabel> labels;
    const auto& rows = listing.labelRows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].line != 0 && !rows[row].equated)
            labels.push_back({lowWord(symbols.symbolValues[row]), symbols.symbolNames[row]});
    std::stable_sort(labels.begin(), labels.end(),
                     [](const AddressLabel& a, const AddressLabel& b) { return a.address < b.address; });
    return labels;
}

void writeHead(TextFile& page, const HtmlPageFacts& facts) {
    const std::string name = htmlText(facts.sourceName);
    putLine(page, "<!DOCTYPE html>");
    putLine(page, "<html lang=\"en\">");
    putLine(page, "<head>");
    putLine(page, "<meta charset=\"utf-8\">");
    putLine(page,
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">");
    putLine(page, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    putLine(page, "<title>" + name + ": pellux listing</title>");
    page.writeText("<style>\r\n");
    page.writeText(kStyle);
    putLine(page, "</style>");
    putLine(page, "</head>");
    putLine(page, "<body>");
}

void writeTop(TextFile& page, const HtmlListing& listing, const HtmlPageFacts& facts, const SymbolTable& symbols) {
    putLine(page, "<header>");
    putLine(page, "<div class=\"facts\">");
    putLine(page, "<h1>" + htmlText(facts.sourceName) + "</h1>");
    putLine(page, "<p id=\"errors\">" + numberItem(facts.errorCount) + "Error(s) detected.</p>");
    writeReports(page, listing.errors(), true, listing);
    if (facts.warnings) {
        putLine(page, "<p id=\"warnings\">" + numberItem(static_cast<std::int64_t>(facts.warnings->size())) +
                          "Warning(s).</p>");
        writeReports(page, *facts.warnings, false, listing);
    }
    putLine(page, "<p>" + numberItem(facts.totalBytes) + "(" + hexDigitsOf(facts.totalBytes) +
                      "H) Bytes of object code generated</p>");
    putLine(page, std::string("<p><a href=\"#listing\">Listing</a> \u00b7 <a href=\"#symbols\">Symbol table</a>") +
                      (listing.macroRows().empty() ? "" : " \u00b7 <a href=\"#macros\">Macros</a>") + "</p>");
    putLine(page, "</div>");
    putLine(page, "<figure id=\"map\">");
    const std::vector<MemoryRange> ranges = listing.memoryMap().ranges();
    const std::vector<AddressLabel> labels = addressLabels(listing, symbols);
    putLine(page, memoryMapSvg(ranges, labels));
    if (const std::string used = usedRangeMapSvg(ranges, labels); !used.empty()) putLine(page, used);
    putLine(page, "</figure>");
    putLine(page, "</header>");
}

// Labels defined on lines that pass 2 did not reach (it stopped at the
// error limit) still get a place that their links lead to.
void writeUnlistedDefinitions(TextFile& page, const HtmlListing& listing, const SymbolTable& symbols) {
    const auto& rows = listing.labelRows();
    std::int64_t openLine = 0;  // the line whose item is open
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::int64_t line = rows[row].line;
        if (line == 0 || line <= listing.lastListedLine()) continue;
        if (openLine == 0)
            putLine(page, "<p>Not listed: the lines after line " + std::to_string(listing.lastListedLine()) +
                              ", where the second pass ended. Labels defined there in the first pass:</p>\r\n<ul>");
        // Rows come in line order; the labels of one line share its item.
        if (line != openLine) {
            if (openLine != 0) putLine(page, "</li>");
            page.writeText("<li id=\"L" + std::to_string(line) + "\">line " + std::to_string(line) + ":");
            openLine = line;
        }
        page.writeText(" " + htmlText(symbols.symbolNames[row]) + " " + hex4(symbols.symbolValues[row]));
    }
    if (openLine != 0) putLine(page, "</li>\r\n</ul>");
}

constexpr std::size_t kPieceSize = 4096;

// Line links separated by blanks, written in pieces: a label used, or a
// macro called, on every line of a long source has more of them than
// memory should hold as text.
void writeLineLinks(TextFile& page, std::string& entry, const PackedLines& lines) {
    bool first = true;
    lines.forEach([&](std::int64_t line) {
        if (!first) entry += ' ';
        first = false;
        appendLineLink(entry, line);
        if (entry.size() >= kPieceSize) {
            page.writeText(entry);
            entry.clear();
        }
    });
}

void writeSymbolTable(TextFile& page, const HtmlListing& listing, const SymbolTable& symbols) {
    const auto& rows = listing.labelRows();
    putLine(page, "<h2 id=\"symbols\">Symbol table</h2>");
    putLine(page, "<table class=\"symbols\">");
    putLine(page, "<thead><tr><th>Name</th><th>Value</th><th>Line</th><th>Used on lines</th></tr></thead>");
    putLine(page, "<tbody>");
    for (const int index : dumpOrder(symbols)) {
        const auto row = static_cast<std::size_t>(index);
        const std::string name = htmlText(symbols.symbolNames[row]);
        const bool label = row < rows.size() && rows[row].line != 0;
        std::string entry = "<tr id=\"S" + std::to_string(row) + "\"><td>";
        if (label)
            entry += "<a href=\"#L" + std::to_string(rows[row].line) + "\">" + name + "</a></td><td>" +
                     hex4(symbols.symbolValues[row]) + "</td><td>" + std::to_string(rows[row].line) + "</td><td>";
        else
            entry += name + "</td><td>" + hex4(symbols.symbolValues[row]) + "</td><td>register</td><td>";
        if (label) writeLineLinks(page, entry, rows[row].uses);
        putLine(page, entry + "</td></tr>");
    }
    putLine(page, "</tbody>");
    putLine(page, "</table>");
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The macros listed, by name (in any case) and a name defined again by its
// lines, each linked to its definition, with the lines that call it; none
// on a page without macros.
void writeMacroTable(TextFile& page, const HtmlListing& listing) {
    const auto& macros = listing.macroRows();
    if (macros.empty()) return;
    std::vector<std::size_t> order(macros.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&macros](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(macros[a].name.begin(), macros[a].name.end(), macros[b].name.begin(),
                                            macros[b].name.end(),
                                            [](char x, char y) { return upperAscii(x) < upperAscii(y); });
    });
    putLine(page, "<h2 id=\"macros\">Macros</h2>");
    putLine(page, "<table class=\"symbols\">");
    putLine(page, "<thead><tr><th>Name</th><th>Line</th><th>Called on lines</th></tr></thead>");
    putLine(page, "<tbody>");
    for (const std::size_t index : order) {
        const HtmlListing::MacroRow& macro = macros[index];
        std::string entry = "<tr id=\"M" + std::to_string(macro.line) + "\"><td><a href=\"#L" +
                            std::to_string(macro.line) + "\">" + htmlText(macro.name) + "</a></td><td>" +
                            std::to_string(macro.line) + "</td><td>";
        writeLineLinks(page, entry, macro.calls);
        putLine(page, entry + "</td></tr>");
    }
    putLine(page, "</tbody>");
    putLine(page, "</table>");
}

}  // namespace

void writeHtmlPage(HtmlListing& listing, const SymbolTable& symbols, const HtmlPageFacts& facts, TextFile& page) {
    writeHead(page, facts);
    writeTop(page, listing, facts, symbols);
    putLine(page, "<main>");
    putLine(page, "<h2 id=\"listing\">Listing</h2>");
    // The line end behind <pre> is not part of its text.
    putLine(page, "<pre>");
    listing.readBackLines([&page](std::string_view piece) { page.writeText(piece); });
    putLine(page, "</pre>");
    writeUnlistedDefinitions(page, listing, symbols);
    writeSymbolTable(page, listing, symbols);
    writeMacroTable(page, listing);
    putLine(page, "</main>");
    putLine(page, "</body>");
    putLine(page, "</html>");
}

}  // namespace pellux
