#include "output/warning_lines.h"

namespace pellux {

void WarningLines::warn(WarningCause cause, std::string_view message) {
    if (!wants(cause)) return;
    givenOnLine_ |= bitOf(cause);
    ++count_;
    if (given_.size() < kKept) given_.push_back({line_, cause, std::string(message)});
    lines_.report(line_, "warning", message);
}

}  // namespace pellux
