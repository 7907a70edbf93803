#pragma once
// Code page 437, the character set of the PC's text screen, shown in UTF-8.
// Every one of the 256 bytes has a glyph: the control bytes 01H-1FH are the
// PC's little pictures, 7FH is a house and 00H a blank, so text converted
// here never carries a control character to a terminal.
#include <string>
#include <string_view>

#include "console/line_sink.h"

namespace pellux {

// Appends the UTF-8 form of each byte's glyph to out.
void appendCp437AsUtf8(std::string& out, std::string_view bytes);
void appendCp437AsUtf8(LineSink& out, std::string_view bytes);

// The UTF-8 form of one byte's glyph.
std::string_view cp437Glyph(unsigned char byte);

}  // namespace pellux
