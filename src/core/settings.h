#pragma once
// The fixed settings of a run, and the listing's title and subtitle.
#include <string>

#include "core/version.h"

namespace pellux {

struct Settings {
    int maxSymbols = 300;
    int lineWidth = 79;
    int pageLength = 58;
    int statusForeground = 14;
    int statusBackground = 0;
    int normalForeground = 7;
    int normalBackground = 1;
    std::string version = kVersion;
    std::string title;
    // Set by TITLE: the first one in pass 1, every one in pass 2.
    std::string subtitle = " ";
};

}  // namespace pellux
