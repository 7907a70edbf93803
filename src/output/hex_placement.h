#pragma once
// Where the HEX records put each byte of a program, followed as the HEX
// writer forms them: a record opens at the statement of its first byte and
// again after every DS or ORG, and a full record of 16 bytes is followed by
// one 16 addresses on. Addresses wrap round the 64 KB.
#include <cstdint>

#include "core/finished_line.h"
#include "core/numeric.h"

namespace pellux {

class HexPlacement {
public:
    static constexpr std::uint32_t kSize = 0x10000;

    // Calls put(address, byte) for each byte of a listed line of pass 2.
    template <typename Put>
    void place(const FinishedLine& line, Put put) {
        switch (line.mode) {
        case ListingMode::AddressAndBytes:
            if (!open_) start(line.address);
            for (const std::uint8_t byte : line.bytes) {
                if (count_ == 16) start(address_ + 16.0f);
                put((word_ + static_cast<std::uint32_t>(count_)) % kSize, byte);
                ++count_;
            }
            break;
        case ListingMode::AddressOnly: start(line.nextAddress); break;
        case ListingMode::SourceOnly:
        case ListingMode::ValueLine: break;
        }
    }

private:
    void start(float address) {
        open_ = true;
        address_ = address;
        word_ = lowWord(address);
        count_ = 0;
    }

    bool open_ = false;
    float address_ = 0.0f;
    std::uint32_t word_ = 0;  // the record's address as the record shows it
    int count_ = 0;
};

}  // namespace pellux
