#include "output/html_map.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "output/html_text.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

// The grid: 2 pixels a byte across, 2 a row of 256 bytes down, from
// (kLeft, kTop); the labels to the right of it.
constexpr int kLeft = 44, kTop = 18, kCell = 2, kGrid = 256 * kCell;
constexpr int kLabelsLeft = kLeft + kGrid + 22;
constexpr int kLabelStep = 13;
constexpr int kWidth = kLabelsLeft + 250;
// Ranges beyond these get no label of their own, only their titles.
constexpr std::size_t kMostLabels = 38;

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
std::string rectsOf(const MemoryRange& range) {
    const int firstRow = static_cast<int>(range.first >> 8), lastRow = static_cast<int>(range.last >> 8);
    const int firstColumn = static_cast<int>(range.first & 0xFF), lastColumn = static_cast<int>(range.last & 0xFF);
    const auto at = [](int row, int column, int columns, int rows) {
        return rect(kLeft + column * kCell, kTop + row * kCell, columns * kCell, rows * kCell);
    };
    if (firstRow == lastRow) return at(firstRow, firstColumn, lastColumn - firstColumn + 1, 1);
    std::string rects;
    int fullFrom = firstRow, fullTo = lastRow;
    if (firstColumn != 0) {
        rects += at(firstRow, firstColumn, 256 - firstColumn, 1);
        ++fullFrom;
    }
    if (lastColumn != 255) --fullTo;
    if (fullFrom <= fullTo) rects += at(fullFrom, 0, 256, fullTo - fullFrom + 1);
    if (lastColumn != 255) rects += at(lastRow, 0, lastColumn + 1, 1);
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

std::string memoryMapSvg(const std::vector<MemoryRange>& ranges, const std::vector<AddressLabel>& labels) {
    std::string body;
    // The address space, with a line every 4 KB and the addresses of the rows.
    body += "<g fill=\"" + std::string(lookOf(MemoryUse::Free).colour) + "\"><title>free</title>" +
            rect(kLeft, kTop, kGrid, kGrid) + "</g>\r\n";
    body += "<g stroke=\"#ffffff\" stroke-width=\"1\">";
    for (int row = 16; row < 256; row += 16) {
        const std::string y = number(kTop + row * kCell);
        add(body,
            {"<line x1=\"", number(kLeft), "\" y1=\"", y, "\" x2=\"", number(kLeft + kGrid), "\" y2=\"", y, "\"/>"});
    }
    body += "</g>\r\n<g text-anchor=\"end\">";
    for (int row = 0; row < 256; row += 16)
        body += "<text x=\"" + number(kLeft - 4) + "\" y=\"" + number(kTop + row * kCell + 8) + "\">" +
                hex4(static_cast<std::uint16_t>(row << 8)) + "</text>";
    body += "</g>\r\n<g>";
    for (int column = 0; column < 256; column += 64)
        body += "<text x=\"" + number(kLeft + column * kCell) + "\" y=\"" + number(kTop - 5) + "\">+" +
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
        body += "<g fill=\"" + std::string(look.colour) + "\"><title>" + title + "</title>" + rectsOf(range);
        if (labelled < kMostLabels) {
            ++labelled;
            const int rowY = kTop + static_cast<int>(range.first >> 8) * kCell + 1;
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

    // The legend under the grid.
    int legendY = kTop + kGrid + 18;
    int x = kLeft;
    for (MemoryUse use : {MemoryUse::Bytes, MemoryUse::Reserved, MemoryUse::WrittenTwice, MemoryUse::Free}) {
        const UseLook look = lookOf(use);
        body += "<g fill=\"" + std::string(look.colour) + "\">" + rect(x, legendY - 9, 10, 10) + "</g>";
        body += "<text x=\"" + number(x + 14) + "\" y=\"" + number(legendY) + "\">" + look.title + "</text>";
        x += 40 + 7 * static_cast<int>(std::char_traits<char>::length(look.title));
    }
    body += "\r\n";
    const int height = std::max(legendY + 8, labelY + 8);

    const std::string width = number(kWidth), heightText = number(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-labelledby=\"map-title\" width=\"" + width +
           "\" height=\"" + heightText + "\" viewBox=\"0 0 " + width + " " + heightText +
           "\" font-family=\"monospace\" font-size=\"11\" fill=\"#2d3748\">\r\n<title id=\"map-title\">Memory map: the "
           "64 KB "
           "in rows of 256 bytes</title>\r\n" +
           body + "</svg>";
}

}  // namespace pellux
