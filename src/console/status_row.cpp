#include "console/status_row.h"

namespace pellux {

void StatusRow::show(Console& console, std::string row, StatusColours colours) {
    if (row.size() < kStatusWidth) row.append(kStatusWidth - row.size(), ' ');
    row.resize(kStatusWidth);

    // The row is rewritten in full, but only the cells that changed since it
    // was last sent go to the terminal, in one write.
    std::size_t first = 0;
    std::size_t last = kStatusWidth;
    if (shown_.size() == kStatusWidth) {
        while (first < kStatusWidth && row[first] == shown_[first]) ++first;
        if (first == kStatusWidth) {
            console.flush();  // what else was written goes out as before
            return;
        }
        while (row[last - 1] == shown_[last - 1]) --last;
    }
    console.refresh();
    const int savedRow = console.cursorRow();
    const int savedColumn = console.cursorColumn();
    console.moveCursor(console.statusRow(), static_cast<int>(first) + 1);
    console.setColours(colours.foreground, colours.background);
    console.writeText(std::string_view(row).substr(first, last - first));
    console.setColours(colours.normalForeground, colours.normalBackground);
    console.moveCursor(savedRow, savedColumn);
    console.flush();
    shown_.swap(row);
}

}  // namespace pellux
