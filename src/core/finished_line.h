#pragma once
// A line of pass 2 once assembled, as every output takes it: the listing,
// the HTML page, the memory map and the HEX file. Made once per line, so
// the statement address is worked out in one place.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/current_line.h"

namespace pellux {

struct FinishedLine {
    // The listing's number of the line; the lines read in the pass so far.
    std::int64_t lineNumber = 0;
    std::uint64_t physicalLine = 0;
    // The statement's first byte: the location counter behind the line
    // less what the line counted (a DS block modulo 2^32 included).
    float address = 0.0f;
    // The location counter behind the line: where the next byte goes.
    float nextAddress = 0.0f;
    // What the location counter counted: the bytes, or the DS block size.
    std::int32_t count = 0;
    ListingMode mode = ListingMode::SourceOnly;
    // What a value line (an EQU) lists.
    float value = 0.0f;
    // What a DS reserves, as its operand gave it; 0 on an ORG line, and
    // left from an earlier line on one that lists no address alone.
    float reserved = 0.0f;
    std::span<const std::uint8_t> bytes;
    // Views of the line's text, which outlives the record.
    std::string_view text;
    std::string_view label;
    // An EJECT: the listing starts a new page here.
    bool ejectsPage = false;
    // A TITLE or EJECT line: neither listed nor numbered.
    bool unlisted = false;
    // The extended language: '+' behind the line number for a line of an
    // included file, and a line not assembled (a false IF) marked too.
    char includedMark = ' ';
    bool notAssembled = false;
    // Where a macro's name stands in the text: on a call, with the listing's
    // number of the line defining the macro it expands (0: no call); on a
    // definition the pass before closed with ENDM, with definesMacro set.
    std::size_t macroNameAt = 0;
    std::size_t macroNameLength = 0;
    std::int64_t macroDefinedOn = 0;
    bool definesMacro = false;
};

// Takes each line of the pass that writes, as the outputs take it.
class FinishedLineSink {
public:
    virtual ~FinishedLineSink() = default;
    virtual void takeLine(const FinishedLine& line) = 0;
};

inline FinishedLine finishedLine(const CurrentLine& line, float locationCounter, std::int64_t lineNumber,
                                 std::uint64_t physicalLine) {
    return {.lineNumber = lineNumber,
            .physicalLine = physicalLine,
            .address = locationCounter - static_cast<float>(line.objectCount),
            .nextAddress = locationCounter,
            .count = line.objectCount,
            .mode = line.listingMode,
            .value = line.value1,
            .reserved = line.reservedSize,
            .bytes = line.objectBytes,
            .text = line.sourceLine,
            .label = line.labelField,
            .ejectsPage = line.ejectsPage,
            .unlisted = line.listingMode == ListingMode::SourceOnly &&
                        (line.mnemonicField == "EJECT" || line.mnemonicField == "TITLE")};
}

}  // namespace pellux
