#include "encoding/opcode_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pellux {

namespace {

constexpr std::size_t kMaxKeyLength = 7;
static_assert(std::all_of(kOpcodes.begin(), kOpcodes.end(),
                          [](const Opcode& row) { return row.mnemonic.size() <= kMaxKeyLength; }),
              "every mnemonic must fit in a packed key");
static_assert(kOpcodes.size() < 255, "a bucket holds a row number in one byte");

constexpr int kKeyBits = 10;
constexpr std::size_t kKeySlots = std::size_t{1} << kKeyBits;

// Up to seven characters and the length in one integer, so that equal keys
// mean equal texts; 0 for a longer text, which no row has.
constexpr std::uint64_t packedKey(std::string_view text) {
    if (text.size() > kMaxKeyLength) return 0;
    std::uint64_t key = text.size();
    for (char c : text) key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

// Every mnemonic of the table in a hash without collisions (the multiplier
// is searched for when compiling), so a lookup is one probe and one compare.
class MnemonicHash {
public:
    constexpr MnemonicHash() {
        // Odd multipliers from a linear congruential sequence until one fits.
        for (multiplier_ = 0x9E3779B97F4A7C15ull; !fill();)
            multiplier_ = (multiplier_ * 6364136223846793005ull + 1442695040888963407ull) | 1;
    }
    constexpr const Opcode* find(std::uint64_t key) const {
        const std::size_t at = bucket(key);
        return keys_[at] == key ? &kOpcodes[rows_[at]] : nullptr;
    }

private:
    constexpr std::size_t bucket(std::uint64_t key) const {
        return static_cast<std::size_t>((key * multiplier_) >> (64 - kKeyBits));
    }
    // Places every mnemonic; false at the first collision. An empty bucket
    // keeps key 0, which no text of a lookup reaching it has.
    constexpr bool fill() {
        for (std::size_t at = 0; at < kKeySlots; ++at) keys_[at] = 0, rows_[at] = 0;
        for (std::size_t row = 0; row < kOpcodes.size(); ++row) {
            const std::uint64_t key = packedKey(kOpcodes[row].mnemonic);
            const std::size_t at = bucket(key);
            if (keys_[at] != 0) return false;
            keys_[at] = key;
            rows_[at] = static_cast<std::uint8_t>(row);
        }
        return true;
    }

    std::uint64_t multiplier_ = 0;
    std::uint64_t keys_[kKeySlots] = {};
    std::uint8_t rows_[kKeySlots] = {};
};
constexpr MnemonicHash kMnemonicHash;

}  // namespace

const Opcode* findOpcode(std::string_view mnemonic) {
    const std::uint64_t key = packedKey(mnemonic);
    return key != 0 ? kMnemonicHash.find(key) : nullptr;
}

}  // namespace pellux
