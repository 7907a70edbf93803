#pragma once
// Text of the HTML page: every byte shown as its code page 437 glyph in
// UTF-8, and the characters that mean something in HTML written as
// references, so that no source text can become markup.
#include <cstddef>
#include <string>
#include <string_view>

namespace pellux {

// The room putHtmlText needs for that many bytes: six characters a byte at
// most ("&quot;"), and two more that it may write past the end.
inline constexpr std::size_t htmlTextRoom(std::size_t bytes) { return bytes * 6 + 2; }

// The bytes as page text into out, which has htmlTextRoom; returns the end.
char* putHtmlText(char* out, std::string_view bytes);
void appendHtmlText(std::string& out, std::string_view bytes);
std::string htmlText(std::string_view bytes);

}  // namespace pellux
