#pragma once
// File names (and other text from outside, such as a command-line argument)
// shown on a terminal or on standard error: valid, printable UTF-8 as it
// is; control characters (C0, DEL, C1) and bytes that are not UTF-8 as
// visible escapes \xNN, so that no name can act on a terminal.
#include <string>
#include <string_view>

namespace pellux {

std::string displayName(std::string_view bytes);

}  // namespace pellux
