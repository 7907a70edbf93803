#include "output/html_map.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "output/html_text.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

// A grid of 512 pixels across from (kLeft, kTop), the labels to the right
// of it: the whole 64 KB, 2 pixels a byte, or an enlarged part of it.
constexpr int kLeft = 44, kTop = 18, kGrid = 512;
constexpr int kLabelsLeft = kLeft + kGrid + 22;
constexpr int kLabelStep = 13;
constexpr int kWidth = kLabelsLeft + 250;
// Ranges beyond these get no label of their own, only their titles.
constexpr std::size_t kMostLabels = 38;
// Rows of the grid that get an address and a line above them are at least
// this far apart.
constexpr int kRuleStep = 32;

// Which addresses a grid shows: rows of bytesPerRow bytes from origin.
struct Grid {
    std::uint32_t origin = 0;
    int bytesPerRow = 256;
    int rows = 256;
    int cell() const { return kGrid / bytesPerRow; }
};

struct UseLook {
    const char* colour;
    const char* name;   // in a label
    const char* title;  // in a mouse-over
};

UseLook lookOf(MemoryUse use) {
    switch (use) {
    case MemoryUse::Bytes: return {"#2b6cb0", "bytes", "bytes of the HEX file"};
    case MemoryUse::Reserved: return {"#48bb78", "DS", "reserved by DS"};
    case MemoryUse::WrittenTwice: return {"#e53e3e", "written twice", "written twice: bytes over earlier bytes"};
    case MemoryUse::Free: break;
    }
    return {"#edf2f7", "free", "free"};
}

std::string number(int value) { return std::to_string(value); }

// Appends the parts to out, in one go.
void add(std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out += part;
}

std::string rect(int x, int y, int width, int height) {
    return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) + "\" height=\"" +
           number(height) + "\"/>";
}

// The rectangles that cover a range: a part of its first row, the full
// rows, a part of its last row.
std::string rectsOf(const MemoryRange& range, const Grid& grid) {
    const auto row = [&grid](std::uint32_t address) {
        return static_cast<int>((address - grid.origin) / static_cast<std::uint32_t>(grid.bytesPerRow));
    };
    const auto column = [&grid](std::uint32_t address) {
        return static_cast<int>((address - grid.origin) % static_cast<std::uint32_t>(grid.bytesPerRow));
    };
    const int firstRow = row(range.first), lastRow = row(range.last);
    const int firstColumn = column(range.first), lastColumn = column(range.last);
    const int width = grid.bytesPerRow, cell = grid.cell();
    const auto at = [cell](int y, int x, int columns, int rows) {
        return rect(kLeft + x * cell, kTop + y * cell, columns * cell, rows * cell);
    };
    if (firstRow == lastRow) return at(firstRow, firstColumn, lastColumn - firstColumn + 1, 1);
    std::string rects;
    int fullFrom = firstRow, fullTo = lastRow;
    if (firstColumn != 0) {
        rects += at(firstRow, firstColumn, width - firstColumn, 1);
        ++fullFrom;
    }
    if (lastColumn != width - 1) --fullTo;
    if (fullFrom <= fullTo) rects += at(fullFrom, 0, width, fullTo - fullFrom + 1);
    if (lastColumn != width - 1) rects += at(lastRow, 0, lastColumn + 1, 1);
    return rects;
}

std::string addresses(const MemoryRange& range) {
    return hex4(static_cast<std::uint16_t>(range.first)) + "\u2013" + hex4(static_cast<std::uint16_t>(range.last));
}

}  // namespace

const AddressLabel* firstLabelIn(const MemoryRange& range, const std::vector<AddressLabel>& labels) {
    const auto it =
        std::lower_bound(labels.begin(), labels.end(), range.first,
                         [](const AddressLabel& label, std::uint32_t address) { return label.address < address; });
    if (it == labels.end() || it->address > range.last) return nullptr;
    return &*it;
}

namespace {

// The map of the grid's addresses, under its title (its id is titleId).
std::string mapSvg(const Grid& grid, const std::vector<MemoryRange>& ranges, const std::vector<AddressLabel>& labels,
                   const std::string& titleId, const std::string& titleText, bool withLegend) {
    const int cell = grid.cell(), height = grid.rows * cell;
    const int ruleRows = std::max(1, kRuleStep / cell);
    std::string body;
    // The addresses shown, with a line every few rows and the addresses of those rows.
    body += "<g fill=\"" + std::string(lookOf(MemoryUse::Free).colour) + "\"><title>free</title>" +
            rect(kLeft, kTop, kGrid, height) + "</g>\r\n";
    body += "<g stroke=\"#ffffff\" stroke-width=\"1\">";
    for (int row = ruleRows; row < grid.rows; row += ruleRows) {
        const std::string y = number(kTop + row * cell);
        add(body,
            {"<line x1=\"", number(kLeft), "\" y1=\"", y, "\" x2=\"", number(kLeft + kGrid), "\" y2=\"", y, "\"/>"});
    }
    body += "</g>\r\n<g text-anchor=\"end\">";
    // An address beside its row, at the middle of a tall one.
    const int addressDown = std::max(8, cell / 2 + 4);
    for (int row = 0; row < grid.rows; row += ruleRows)
        body += "<text x=\"" + number(kLeft - 4) + "\" y=\"" + number(kTop + row * cell + addressDown) + "\">" +
                hex4(static_cast<std::uint16_t>(grid.origin + static_cast<std::uint32_t>(row * grid.bytesPerRow))) +
                "</text>";
    body += "</g>\r\n<g>";
    for (int column = 0; column < grid.bytesPerRow; column += grid.bytesPerRow / 4)
        body += "<text x=\"" + number(kLeft + column * cell) + "\" y=\"" + number(kTop - 5) + "\">+" +
                hex2(static_cast<unsigned>(column)) + "</text>";
    body += "</g>\r\n";

    // The ranges, and the labels beside the grid, each below the last.
    int labelY = kTop;
    std::size_t labelled = 0;
    for (const MemoryRange& range : ranges) {
        const UseLook look = lookOf(range.use);
        const AddressLabel* label = firstLabelIn(range, labels);
        const std::string name = label ? htmlText(label->name) : std::string();
        const std::uint32_t size = range.last - range.first + 1;
        std::string title =
            addresses(range) + " (" + std::to_string(size) + (size == 1 ? " byte): " : " bytes): ") + look.title;
        if (label) title += ", first label " + name;
        body += "<g fill=\"" + std::string(look.colour) + "\"><title>" + title + "</title>" + rectsOf(range, grid);
        if (labelled < kMostLabels) {
            ++labelled;
            const int row =
                static_cast<int>((range.first - grid.origin) / static_cast<std::uint32_t>(grid.bytesPerRow));
            const int rowY = kTop + row * cell + cell / 2;
            labelY = std::max(rowY + 4, labelY + kLabelStep);
            body += "<line x1=\"" + number(kLeft + kGrid + 2) + "\" y1=\"" + number(rowY) + "\" x2=\"" +
                    number(kLabelsLeft - 4) + "\" y2=\"" + number(labelY - 4) + "\" stroke=\"" + look.colour + "\"/>";
            body += "<text x=\"" + number(kLabelsLeft) + "\" y=\"" + number(labelY) + "\" fill=\"#2d3748\">" +
                    addresses(range) + " " + look.name + (label ? " " + name : std::string()) + "</text>";
        }
        body += "</g>\r\n";
    }
    if (ranges.size() > labelled) {
        labelY += kLabelStep;
        body += "<text x=\"" + number(kLabelsLeft) + "\" y=\"" + number(labelY) + "\">and " +
                std::to_string(ranges.size() - labelled) + " more (see their titles)</text>\r\n";
    }

    int bottom = kTop + height;
    if (withLegend) {
        // The legend under the grid.
        const int legendY = kTop + height + 18;
        int x = kLeft;
        for (MemoryUse use : {MemoryUse::Bytes, MemoryUse::Reserved, MemoryUse::WrittenTwice, MemoryUse::Free}) {
            const UseLook look = lookOf(use);
            body += "<g fill=\"" + std::string(look.colour) + "\">" + rect(x, legendY - 9, 10, 10) + "</g>";
            body += "<text x=\"" + number(x + 14) + "\" y=\"" + number(legendY) + "\">" + look.title + "</text>";
            x += 40 + 7 * static_cast<int>(std::char_traits<char>::length(look.title));
        }
        body += "\r\n";
        bottom = legendY;
    }
    const int svgHeight = std::max(bottom + 8, labelY + 8);

    const std::string width = number(kWidth), heightText = number(svgHeight);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-labelledby=\"" + titleId + "\" width=\"" +
           width + "\" height=\"" + heightText + "\" viewBox=\"0 0 " + width + " " + heightText +
           "\" font-family=\"monospace\" font-size=\"11\" fill=\"#2d3748\">\r\n<title id=\"" + titleId + "\">" +
           titleText + "</title>\r\n" + body + "</svg>";
}

}  // namespace

std::string memoryMapSvg(const std::vector<MemoryRange>& ranges, const std::vector<AddressLabel>& labels) {
    return mapSvg(Grid{}, ranges, labels, "map-title", "Memory map: the 64 KB in rows of 256 bytes", true);
}

std::string usedRangeMapSvg(const std::vector<MemoryRange>& ranges, const std::vector<AddressLabel>& labels) {
    if (ranges.empty()) return {};
    const std::uint32_t lowest = ranges.front().first, highest = ranges.back().last;
    // The narrowest rows whose square of cells holds the used range.
    for (int bytesPerRow = 16; bytesPerRow < 256; bytesPerRow *= 2) {
        Grid grid;
        grid.bytesPerRow = bytesPerRow;
        grid.origin = lowest & ~static_cast<std::uint32_t>(bytesPerRow - 1);
        grid.rows = static_cast<int>((highest - grid.origin) / static_cast<std::uint32_t>(bytesPerRow)) + 1;
        if (grid.rows > bytesPerRow) continue;
        const std::uint32_t end = grid.origin + static_cast<std::uint32_t>(grid.rows * bytesPerRow) - 1;
        const std::string shown =
            hex4(static_cast<std::uint16_t>(grid.origin)) + "\u2013" + hex4(static_cast<std::uint16_t>(end));
        return mapSvg(grid, ranges, labels, "used-map-title",
                      "Memory map of the used range " + shown + ", enlarged, in rows of " +
                          std::to_string(bytesPerRow) + " bytes",
                      false);
    }
    return {};  // the used range is a good part of the 64 KB: the whole map shows it
}

}  // namespace pellux
