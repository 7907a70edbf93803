#pragma once
// A document as the editor holds it (UTF-8) and as the assembler reads it
// (bytes): every character stands for one source byte, so a column counted
// in characters is a column of the source line. ASCII stays as it is, a
// glyph of code page 437 (as the console shows bytes 80H-FFH) becomes its
// byte, any other character a '?'.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellux::lsp {

// How the client counts the characters of a position.
enum class PositionEncoding { Utf8, Utf16 };

struct Position {
    std::int64_t line = 0;
    std::int64_t character = 0;  // in units of the encoding
};

// The source byte that one character of the editor stands for.
unsigned char sourceByteOf(char32_t character);

class DocumentText {
public:
    explicit DocumentText(std::string utf8 = {});

    const std::string& utf8() const { return utf8_; }
    // The text for the assembler: one byte per character, line ends kept.
    const std::string& bytes() const { return bytes_; }
    std::size_t lineCount() const { return byteLines_.size(); }
    // A line without its line end; empty beyond the last.
    std::string_view lineBytes(std::size_t line) const;
    std::string_view lineUtf8(std::size_t line) const;

    // The units of the encoding before the first `characters` characters
    // of the line.
    std::int64_t unitsBefore(std::size_t line, std::size_t characters, PositionEncoding encoding) const;
    // The characters before `units` units of the line, clamped to its end
    // (a unit inside a character counts as before it).
    std::size_t charactersBefore(std::size_t line, std::int64_t units, PositionEncoding encoding) const;
    // Where a position lies in utf8(), clamped to the line and the text.
    std::size_t utf8Offset(Position position, PositionEncoding encoding) const;

private:
    struct Span {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    std::string utf8_;
    std::string bytes_;
    std::vector<Span> utf8Lines_;
    std::vector<Span> byteLines_;
};

// The UTF-8 glyphs of source bytes (labels, messages) for the editor.
std::string glyphsOf(std::string_view bytes);

}  // namespace pellux::lsp
