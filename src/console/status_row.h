#pragma once
// The status row of screen mode, kept as last sent to the terminal so that
// an update sends only the cells that changed.
#include <string>

#include "console/console.h"

namespace pellux {

// The status row never reaches column 80, so it never wraps or scrolls.
inline constexpr std::size_t kStatusWidth = 79;

struct StatusColours {
    int foreground;
    int background;
    int normalForeground;
    int normalBackground;
};

class StatusRow {
public:
    // Shows row (padded or cut to kStatusWidth) on the console's status row
    // and puts the cursor back; flushes the console either way.
    void show(Console& console, std::string row, StatusColours colours);
    // The row as shown is no longer known (it was overwritten).
    void forget() { shown_.clear(); }

private:
    std::string shown_;  // empty: nothing sent yet
};

}  // namespace pellux
