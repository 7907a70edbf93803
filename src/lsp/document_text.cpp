/*
 * Decodes the editor's UTF-8 once into a parallel string of source bytes, one per character, and
 * records where each line lies in both. The position methods then walk a single line's UTF-8 again
 * to convert between characters, encoding units and offsets. Both line tables share their index,
 * and the lines they give are views into this object's strings, valid only while it lives
 * unchanged.
 */
#include "lsp/document_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/cp437.h"

namespace pellux::lsp {

namespace {

struct Decoded {
    char32_t character = 0;
    std::size_t length = 1;  // bytes of UTF-8 taken
};

// One character of UTF-8 at text[at]; a byte that starts no valid sequence
// is taken alone as U+FFFD.
Decoded decodeAt(std::string_view text, std::size_t at) {
    // char may be signed; the masks and comparisons below need values from 0 to 255.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    // The lead byte's top bits give the length and its low bits start the value. E2 96 91 takes 3
    // bytes: 02, then 02 shifted by 6 with 16 is 96, then 96 shifted by 6 with 11 is 2591, all in
    // hexadecimal.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return {0xFFFD, 1};
    }
    // A sequence cut off by the end of the text must not be read past it.
    if (at + length > text.size()) return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        // Only the lead byte is given up, so the byte that broke the sequence is decoded afresh:
        // C3 41 gives U+FFFD and then "A".
        if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
        value = (value << 6) | (byte(at + i) & 0x3Fu);
    }
    return {value, length};
}

// Characters from U+10000 up take a surrogate pair in UTF-16.
std::size_t utf16Units(char32_t character) { return character >= 0x10000 ? 2 : 1; }

// The code points of the glyphs of bytes 80H-FFH, sorted, with their bytes.
struct GlyphBytes {
    std::array<std::pair<char32_t, unsigned char>, 128> entries{};
    GlyphBytes() {
        for (unsigned b = 0x80; b <= 0xFF; ++b)
            entries[b - 0x80] = {decodeAt(cp437Glyph(static_cast<unsigned char>(b)), 0).character,
                                 static_cast<unsigned char>(b)};
        // Pairs sort by code point first, the order the binary search in sourceByteOf relies on.
        std::sort(entries.begin(), entries.end());
    }
};

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

unsigned char sourceByteOf(char32_t character) {
    if (character < 0x80) return static_cast<unsigned char>(character);
    // Built on the first character outside ASCII and shared by all later calls.
    static const GlyphBytes glyphs;
    const auto hit = std::lower_bound(glyphs.entries.begin(), glyphs.entries.end(), character,
                                      [](const auto& entry, char32_t c) { return entry.first < c; });
    // lower_bound gives the first entry not below the character, which may be a different one,
    // hence the equality test. U+00E9 is found and gives 82H; U+FFFD has no entry and becomes '?'.
    if (hit != glyphs.entries.end() && hit->first == character) return hit->second;
    return '?';
}

DocumentText::DocumentText(std::string utf8) : utf8_(std::move(utf8)) {
    // Each character takes at least one byte of UTF-8, so bytes_ never outgrows this.
    bytes_.reserve(utf8_.size());
    Span utf8Line, byteLine;
    for (std::size_t at = 0; at < utf8_.size();) {
        const char c = utf8_[at];
        if (isLineEnd(c)) {
            utf8Lines_.push_back(utf8Line);
            byteLines_.push_back(byteLine);
            // CR LF is one line end of two bytes; a CR or LF alone is one as well. For "é", CR LF,
            // "B" the second line starts at 4 in the UTF-8 and at 3 in the bytes, since "é" takes
            // two bytes in one and one in the other.
            const std::size_t end = c == '\r' && at + 1 < utf8_.size() && utf8_[at + 1] == '\n' ? 2 : 1;
            bytes_.append(utf8_, at, end);
            at += end;
            utf8Line = {at, 0};
            byteLine = {bytes_.size(), 0};
            continue;
        }
        const Decoded decoded = decodeAt(utf8_, at);
        bytes_.push_back(static_cast<char>(sourceByteOf(decoded.character)));
        at += decoded.length;
        utf8Line.length += decoded.length;
        ++byteLine.length;
    }
    // The last line, also an empty one after a final line end: editors
    // count it.
    utf8Lines_.push_back(utf8Line);
    // Both tables get their last entry here, so even an empty text has one line.
    byteLines_.push_back(byteLine);
}

std::string_view DocumentText::lineBytes(std::size_t line) const {
    if (line >= byteLines_.size()) return {};
    return std::string_view(bytes_).substr(byteLines_[line].start, byteLines_[line].length);
}

std::string_view DocumentText::lineUtf8(std::size_t line) const {
    if (line >= utf8Lines_.size()) return {};
    return std::string_view(utf8_).substr(utf8Lines_[line].start, utf8Lines_[line].length);
}

std::int64_t DocumentText::unitsBefore(std::size_t line, std::size_t characters, PositionEncoding encoding) const {
    const std::string_view text = lineUtf8(line);
    std::size_t units = 0;
    for (std::size_t at = 0, taken = 0; at < text.size() && taken < characters; ++taken) {
        const Decoded decoded = decodeAt(text, at);
        // For "é" followed by a character above U+FFFF, two characters give 2 + 4 = 6 units in
        // UTF-8 and 1 + 2 = 3 in UTF-16. Asking for more characters than the line has gives the
        // whole line's units.
        units += encoding == PositionEncoding::Utf8 ? decoded.length : utf16Units(decoded.character);
        at += decoded.length;
    }
    return static_cast<std::int64_t>(units);
}

std::size_t DocumentText::charactersBefore(std::size_t line, std::int64_t units, PositionEncoding encoding) const {
    const std::string_view text = lineUtf8(line);
    std::size_t characters = 0;
    std::int64_t counted = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const Decoded decoded = decodeAt(text, at);
        counted += static_cast<std::int64_t>(encoding == PositionEncoding::Utf8 ? decoded.length
                                                                                : utf16Units(decoded.character));
        // Tested before the character is counted, so a unit inside a surrogate pair lands before
        // the pair, and negative units give 0.
        if (counted > units) break;
        at += decoded.length;
    }
    return characters;
}

std::size_t DocumentText::utf8Offset(Position position, PositionEncoding encoding) const {
    if (position.line < 0) return 0;
    const auto line = static_cast<std::size_t>(position.line);
    // A line past the last means the end of the text, so an edit range that reaches beyond it
    // still has a valid end.
    if (line >= utf8Lines_.size()) return utf8_.size();
    const std::string_view text = lineUtf8(line);
    std::size_t at = 0;
    for (std::int64_t counted = 0; at < text.size();) {
        const Decoded decoded = decodeAt(text, at);
        counted += static_cast<std::int64_t>(encoding == PositionEncoding::Utf8 ? decoded.length
                                                                                : utf16Units(decoded.character));
        // The same rounding as in charactersBefore, but at adds up UTF-8 bytes. The walk stays in
        // the line's own text, so a column that is too large stops before the line end.
        if (counted > position.character) break;
        at += decoded.length;
    }
    return utf8Lines_[line].start + at;
}

std::string glyphsOf(std::string_view bytes) {
    std::string out;
    appendCp437AsUtf8(out, bytes);
    return out;
}

}  // namespace pellux::lsp
