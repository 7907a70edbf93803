#include "output/html_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "console/cp437.h"

namespace pellux {

namespace {

struct HtmlGlyph {
    char text[8] = {};
    std::size_t length = 0;
};

std::array<HtmlGlyph, 256> makeGlyphs() {
    std::array<HtmlGlyph, 256> glyphs{};
    for (std::size_t b = 0; b < glyphs.size(); ++b) {
        std::string_view form;
        switch (b) {
        case '&': form = "&amp;"; break;
        case '<': form = "&lt;"; break;
        case '>': form = "&gt;"; break;
        case '"': form = "&quot;"; break;
        case '\'': form = "&#39;"; break;
        default: form = cp437Glyph(static_cast<unsigned char>(b)); break;
        }
        std::memcpy(glyphs[b].text, form.data(), form.size());
        glyphs[b].length = form.size();
    }
    return glyphs;
}

const std::array<HtmlGlyph, 256>& glyphs() {
    static const std::array<HtmlGlyph, 256> table = makeGlyphs();
    return table;
}

// The bytes that stand for themselves: printable ASCII but for the five.
constexpr std::array<bool, 256> makePlain() {
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x7F; ++b)
        plain[static_cast<std::size_t>(b)] = b != '&' && b != '<' && b != '>' && b != '"' && b != '\'';
    return plain;
}
constexpr std::array<bool, 256> kPlain = makePlain();

constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;

constexpr bool hasZeroByte(std::uint64_t word) { return ((word - kOnes) & ~word & kHighs) != 0; }

// Whether all eight bytes are plain: none below 20H, none from 7FH on, and
// none of the five.
constexpr bool allPlain(std::uint64_t word) {
    const bool control = ((word - 0x20 * kOnes) & ~word & kHighs) != 0;
    const bool high = (((word + kOnes) | word) & kHighs) != 0;
    return !control && !high && !hasZeroByte(word ^ ('&' * kOnes)) && !hasZeroByte(word ^ ('<' * kOnes)) &&
           !hasZeroByte(word ^ ('>' * kOnes)) && !hasZeroByte(word ^ ('"' * kOnes)) &&
           !hasZeroByte(word ^ ('\'' * kOnes));
}

}  // namespace

char* putHtmlText(char* out, std::string_view bytes) {
    const std::array<HtmlGlyph, 256>& table = glyphs();
    const auto putByte = [&table, &out](unsigned char c) {
        if (kPlain[c]) {
            *out++ = static_cast<char>(c);
            return;
        }
        // Eight bytes in one step; only the glyph's length counts.
        std::memcpy(out, table[c].text, sizeof table[c].text);
        out += table[c].length;
    };
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // Eight bytes at a time: copied whole when all are plain, the bulk of
    // any source; one by one otherwise and at the end.
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (allPlain(word)) {
            std::memcpy(out, p, 8);
            out += 8;
            continue;
        }
        for (int i = 0; i < 8; ++i) putByte(static_cast<unsigned char>(p[i]));
    }
    for (; p != end; ++p) putByte(static_cast<unsigned char>(*p));
    return out;
}

void appendHtmlText(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    out.resize(start + htmlTextRoom(bytes.size()));
    char* end = putHtmlText(out.data() + start, bytes);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string htmlText(std::string_view bytes) {
    std::string text;
    appendHtmlText(text, bytes);
    return text;
}

}  // namespace pellux
