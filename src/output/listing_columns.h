#pragma once
// The columns of a statement line, as the listing and the HTML page both
// show them: the address or value and up to three bytes in columns 1-14,
// the line number field, two blanks, then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/finished_line.h"
#include "core/numeric.h"
#include "output/text_forms.h"

namespace pellux {

// The line number field of the last statement line: right-aligned in four
// columns, more digits in full behind a "%". The numbers grow one by one,
// so the next field is mostly this one counted up. Of a fixed size, so
// that it is copied in one step.
class LineNumberField {
public:
    void form(std::int64_t lineNumber);
    // The field, or the number alone (no blanks or "%" before it), into
    // out, which has room for kLineNumberFieldSize bytes; returns the end.
    char* put(char* out) const;
    char* putDigits(char* out) const;

private:
    std::int64_t shown_ = -1;
    // Room behind the field, so that the digits alone are copied in one
    // fixed-size step as well (at most three blanks come before them).
    char text_[kLineNumberFieldSize + 3] = {};
    std::size_t length_ = 0;
    std::size_t digitsStart_ = 0;
};

// Columns 1-14, the line number field and the two blanks into out, which
// has room for 16 + kLineNumberFieldSize bytes; returns where the text goes.
char* putListingColumns(char* out, const FinishedLine& line, const LineNumberField& number);

// Inline: the listing's statement line is formed in the pass's own loop.
inline void LineNumberField::form(std::int64_t lineNumber) {
    // Counted up in place while the field keeps its length: "  99" to " 100"
    // and "%99999" to "%100000" are formed anew.
    if (shown_ > 0 && lineNumber == shown_ + 1) {
        char* digit = text_ + length_ - 1;
        while (*digit == '9' && digit > text_) *digit-- = '0';
        if (*digit >= '0' && *digit <= '8') {
            ++*digit;
            shown_ = lineNumber;
            return;
        }
    }
    char field[kLineNumberFieldSize];
    length_ = static_cast<std::size_t>(putLineNumberField(field, lineNumber) - field);
    std::memcpy(text_, field, length_);
    digitsStart_ = 0;
    while (text_[digitsStart_] == ' ' || text_[digitsStart_] == '%') ++digitsStart_;
    shown_ = lineNumber;
}

inline char* LineNumberField::put(char* out) const {
    std::memcpy(out, text_, kLineNumberFieldSize);
    return out + length_;
}

inline char* LineNumberField::putDigits(char* out) const {
    std::memcpy(out, text_ + digitsStart_, kLineNumberFieldSize);
    return out + (length_ - digitsStart_);
}

inline char* putListingColumns(char* out, const FinishedLine& line, const LineNumberField& number) {
    // Blank first, in one fixed-size step; the address and bytes go over.
    std::memcpy(out, "                ", 16);
    switch (line.mode) {
    case ListingMode::SourceOnly: break;
    case ListingMode::ValueLine:
        putHex4(out, lowWord(line.value));
        out[5] = '=';
        break;
    case ListingMode::AddressAndBytes: {
        putHex4(out, lowWord(line.address));
        // Up to three bytes at columns 6, 9 and 12; the blanks between stay.
        const std::size_t count = line.bytes.size();
        if (count > 0) putHex2(out + 5, line.bytes[0]);
        if (count > 1) putHex2(out + 8, line.bytes[1]);
        if (count > 2) putHex2(out + 11, line.bytes[2]);
        break;
    }
    case ListingMode::AddressOnly: putHex4(out, lowWord(line.address)); break;
    }
    if (line.notAssembled) out[5] = '-';
    char* p = number.put(out + 14);
    *p++ = line.includedMark;
    *p++ = ' ';
    return p;
}

}  // namespace pellux
