#include "output/warning_lines.h"

namespace pellux {

void WarningLines::warnNaming(WarningCause cause, std::string_view message, NamedLine named) {
    if (!wants(cause)) return;
    givenOnLine_ |= bitOf(cause);
    ++count_;
    if (given_.size() < kKept) given_.push_back({line_, cause, std::string(message), named});
    lines_.report(line_, "warning", message);
}

}  // namespace pellux
