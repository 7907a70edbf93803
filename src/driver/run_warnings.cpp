#include "driver/run_warnings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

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

// The two digits of each value below radix squared, in pairs.
template <unsigned Radix>
constexpr std::array<char, 2 * Radix * Radix> digitPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 2 * Radix * Radix> pairs{};
    for (unsigned value = 0; value < Radix * Radix; ++value) {
        pairs[2 * value] = kDigits[value / Radix];
        pairs[2 * value + 1] = kDigits[value % Radix];
    }
    return pairs;
}
constexpr auto kDecimalPairs = digitPairs<10>();
constexpr auto kHexadecimalPairs = digitPairs<16>();

// The kept message with its numbers moved on to values, where only their
// last two digits change; false, the message left as it was, otherwise.
template <std::size_t N>
bool moveOn(KeptByteMessage& kept, int kind, const std::array<std::uint64_t, N>& values) {
    if (kept.length == 0 || kept.kind != kind) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] - kept.numbers[i].base >= kept.numbers[i].span) return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        const KeptByteMessage::Number& number = kept.numbers[i];
        const char* pairs = number.span == 100 ? kDecimalPairs.data() : kHexadecimalPairs.data();
        std::memcpy(&kept.text[number.lastDigit - 1], pairs + 2 * (values[i] - number.base), 2);
    }
    return true;
}

// A number of the message just formed, of at least two digits: its value
// and the place of its last digit there.
KeptByteMessage::Number keptNumber(std::uint64_t value, std::size_t lastDigit, std::uint64_t radix) {
    const std::uint64_t span = radix * radix;
    return {value - value % span, span, lastDigit};
}

// A message just formed from start to end, kept with its numbers.
template <std::size_t N>
void keep(KeptByteMessage& kept, int kind, const char* start, const char* end,
          const std::array<KeptByteMessage::Number, N>& numbers) {
    static_assert(N <= std::tuple_size_v<decltype(kept.numbers)>);
    kept.length = static_cast<std::size_t>(end - start);
    std::memcpy(kept.text.data(), start, kept.length);
    kept.kind = kind;
    std::copy(numbers.begin(), numbers.end(), kept.numbers.begin());
    kept.numberCount = N;
}

// lowWord of a record's address, which is nearly always whole and in
// range: told so without nearbyint's call.
std::uint16_t recordWord(float address) {
    if (address >= 0.0f && address < 16777216.0f && static_cast<float>(static_cast<std::uint32_t>(address)) == address)
        return static_cast<std::uint16_t>(static_cast<std::uint32_t>(address) & 0xFFFFu);
    return lowWord(address);
}

void warnAboutOverwrite(RunWarnings& warnings, const FinishedLine& line, const HexRecordState& record) {
    static_assert((kAddresses & (kAddresses - 1)) == 0, "addresses wrap by a mask");
    constexpr std::size_t kMask = kAddresses - 1;
    if (warnings.byteOwners.size() != kAddresses) warnings.byteOwners.assign(kAddresses, 0);
    // The line's last byte is the last one of the open record; the bytes
    // before it follow each other in the HEX file's addresses.
    const std::size_t count = line.bytes.size();
    const std::size_t last = recordWord(record.recordAddress) + static_cast<std::size_t>(record.recordCount) - 1;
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
            static_assert(9 + kBefore.size() + kAfter.size() + 2 * kMaxNumberText <= KeptByteMessage::kRoom);
            message.writeBounded(KeptByteMessage::kRoom, [&](MessageCursor& out) {
                KeptByteMessage& kept = warnings.overwriteMessage;
                if (moveOn<2>(kept, 0, {at, earlier})) {
                    out.appendFromRoom<KeptByteMessage::kRoom>(kept.text.data(), kept.length);
                    named = kept.namedAt;
                    namedLength = kept.namedLength;
                    return;
                }
                const char* const start = out.end();
                out += "bytes at "sv;
                appendHexadecimal(out, static_cast<std::uint32_t>(at), 4);
                // The last digit stands before the H.
                const auto atDigit = static_cast<std::size_t>(out.end() - start) - 2;
                out += kBefore;
                named = static_cast<std::size_t>(out.end() - start) - kLine.size();
                appendUnsigned(out, earlier);
                namedLength = static_cast<std::size_t>(out.end() - start) - named;
                const auto earlierDigit = static_cast<std::size_t>(out.end() - start) - 1;
                out += kAfter;
                // A line number under 100 is formed each time: the numbers
                // around it have other lengths.
                if (earlier < 100) return;
                const std::array numbers{keptNumber(at, atDigit, 16), keptNumber(earlier, earlierDigit, 10)};
                keep(kept, 0, start, out.end(), numbers);
                kept.namedAt = named;
                kept.namedLength = namedLength;
            });
            if (!warnings.lines.readsRelated()) return;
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
    constexpr std::string_view kBytesHead =
        "code or data past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's bytes, from "sv;
    constexpr std::string_view kBlockHead =
        "storage past 0FFFFH: the HEX file takes addresses modulo 10000H, so this line's block, from "sv;
    constexpr std::string_view kTail = ", wrap around into 0000H and up"sv;
    static_assert(std::max(kBytesHead.size(), kBlockHead.size()) + kMaxNumberText + kTail.size() <=
                  KeptByteMessage::kRoom);
    std::string_view head;
    if (line.mode == ListingMode::AddressAndBytes && !line.bytes.empty()) {
        count = static_cast<double>(line.bytes.size());
        head = kBytesHead;
        warnAboutOverwrite(warnings, line, record);
    } else if (line.mode == ListingMode::AddressOnly && line.reserved > 0.0f) {
        count = static_cast<double>(line.reserved);
        head = kBlockHead;
    } else {
        return;
    }
    first = static_cast<double>(line.nextAddress) - count;
    if (insideAddressSpace(first, first + count - 1.0)) return;
    const int kind = line.mode == ListingMode::AddressAndBytes ? 1 : 2;
    warnings.lines.warnWritten(WarningCause::PastAddressSpace, [&](MessageText& message) {
        message.writeBounded(KeptByteMessage::kRoom, [&](MessageCursor& out) {
            const bool inRange = first >= -32768.0 && first <= 65535.0;
            const float start = static_cast<float>(first);
            // Kept where the address reads as its whole digits (not in hexadecimal,
            // not negative, exact as a float).
            const bool keepable = !inRange && first > 0.0 && first < 16777216.0 &&
                                  static_cast<double>(static_cast<std::uint32_t>(first)) == first;
            KeptByteMessage& kept = warnings.pastSpaceMessage;
            const auto value = keepable ? static_cast<std::uint64_t>(first) : 0;
            if (keepable && moveOn<1>(kept, kind, {value})) {
                out.appendFromRoom<KeptByteMessage::kRoom>(kept.text.data(), kept.length);
                return;
            }
            const char* const begin = out.end();
            out += head;
            if (inRange) {
                appendWord(out, start);
            } else {
                appendDecimal(out, start);
            }
            const auto lastDigit = static_cast<std::size_t>(out.end() - begin) - 1;
            out += kTail;
            if (keepable) keep<1>(kept, kind, begin, out.end(), {keptNumber(value, lastDigit, 10)});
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
