#include "driver/run_warnings.h"

#include <algorithm>

#include "core/numeric.h"
#include "core/warning_text.h"

namespace pellux {

using namespace std::string_view_literals;

namespace {

constexpr std::size_t kAddresses = 0x10000;

// Addresses first to last lie in one 16-bit address space: 0 to 0FFFFH, or
// 8000H to 0FFFFH read as -32768 to -1.
bool insideAddressSpace(double first, double last) {
    return (first >= 0.0 && last <= 65535.0) || (first >= -32768.0 && last <= -1.0);
}

void warnAboutOverwrite(RunWarnings& warnings, const FinishedLine& line, const HexRecordState& record) {
    static_assert((kAddresses & (kAddresses - 1)) == 0, "addresses wrap by a mask");
    constexpr std::size_t kMask = kAddresses - 1;
    if (warnings.byteOwners.size() != kAddresses) warnings.byteOwners.assign(kAddresses, 0);
    // The line's last byte is the last one of the open record; the bytes
    // before it follow each other in the HEX file's addresses.
    const std::size_t count = line.bytes.size();
    const std::size_t last = lowWord(record.recordAddress) + static_cast<std::size_t>(record.recordCount) - 1;
    const std::uint64_t owner = warnings.lines.line();
    std::uint64_t* const owners = warnings.byteOwners.data();
    std::uint64_t earlier = 0;
    std::size_t at = 0;
    for (std::size_t address = last - (count - 1), end = address + count; address != end; ++address) {
        std::uint64_t& held = owners[address & kMask];
        if (earlier == 0 && held != 0 && held != owner) {
            earlier = held;
            at = address & kMask;
        }
        held = owner;
    }
    if (earlier == 0) return;
    warnings.lines.warnWrittenNaming(
        WarningCause::OverwrittenBytes, [&](MessageText& message, RelatedLocation& related) {
            constexpr std::string_view kLine = "line "sv;
            constexpr std::string_view kBefore = " go over bytes that line "sv;
            constexpr std::string_view kAfter =
                " produced there: the HEX file holds records of both for the same addresses"sv;
            std::size_t named = 0;
            std::size_t namedLength = 0;
            message.writeBounded(9 + kBefore.size() + kAfter.size() + 2 * kMaxNumberText, [&](MessageCursor& out) {
                const char* const start = out.end();
                out += "bytes at "sv;
                appendHexadecimal(out, static_cast<std::uint32_t>(at), 4);
                out += kBefore;
                named = static_cast<std::size_t>(out.end() - start) - kLine.size();
                appendUnsigned(out, earlier);
                namedLength = static_cast<std::size_t>(out.end() - start) - named;
                out += kAfter;
            });
            related.role = RelatedRole::OverwrittenBytes;
            related.physicalLine = earlier;
            related.listingLine = static_cast<std::uint64_t>(warnings.listingLineOf(earlier));
            related.namedAt = named;
            related.namedLength = namedLength;
        });
}

// A line that holds a statement: something other than blanks and commas
// before its first ";".
bool holdsStatement(const std::string& text) {
    for (char c : text) {
        if (c == ';') return false;
        if (c != ' ' && c != ',' && c != '\t') return true;
    }
    return false;
}

}  // namespace

std::int64_t RunWarnings::listingLineOf(std::uint64_t physicalLine) const {
    const auto before = std::lower_bound(unnumbered.begin(), unnumbered.end(), physicalLine) - unnumbered.begin();
    return static_cast<std::int64_t>(physicalLine) - before;
}

void warnAboutLineBytes(RunWarnings& warnings, const FinishedLine& line, const HexRecordState& record) {
    double first = 0.0;
    double count = 0.0;
    // The message up to the first address, in one piece.
    std::string_view head;
    if (line.mode == ListingMode::AddressAndBytes && !line.bytes.empty()) {
        count = static_cast<double>(line.bytes.size());
        head = "code or data past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's bytes, from "sv;
        warnAboutOverwrite(warnings, line, record);
    } else if (line.mode == ListingMode::AddressOnly && line.reserved > 0.0f) {
        count = static_cast<double>(line.reserved);
        head = "storage past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's block, from "sv;
    } else {
        return;
    }
    first = static_cast<double>(line.nextAddress) - count;
    if (insideAddressSpace(first, first + count - 1.0)) return;
    constexpr std::string_view kTail = ", wrap around into 0000H and up"sv;
    warnings.lines.warnWritten(WarningCause::PastAddressSpace, [&](MessageText& message) {
        message.writeBounded(head.size() + kMaxNumberText + kTail.size(), [&](MessageCursor& out) {
            const bool inRange = first >= -32768.0 && first <= 65535.0;
            const float start = static_cast<float>(first);
            out += head;
            if (inRange) {
                appendWord(out, start);
            } else {
                appendDecimal(out, start);
            }
            out += kTail;
        });
    });
}

bool warnAboutStatementAfterEnd(RunWarnings& warnings, const std::string& line, std::uint64_t further) {
    if (!holdsStatement(line)) return false;
    warnings.lines.warnWith(WarningCause::AfterEnd, [&] {
        return "the lines after END are not assembled, and " +
               std::string(further == 1 ? "the next line" : std::to_string(further) + " lines further down, one") +
               " holds a statement";
    });
    return true;
}

}  // namespace pellux
