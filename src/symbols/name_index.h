#pragma once
// The first row of each name of the symbol table, found by open addressing
// on a short hash of the name; the names themselves stay in the table.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pellux {

class NameIndex {
public:
    // Empty, with room for the names of `rows` rows.
    void reset(std::size_t rows);
    // The row of name, or 0 when no row holds it.
    int find(std::string_view name, const std::vector<std::string>& names) const {
        const std::uint32_t hash = hashOf(name);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (slot.row == 0) return 0;
            if (slot.hash == hash && names[static_cast<std::size_t>(slot.row)] == name) return slot.row;
        }
    }
    // Notes row for the name it holds, unless an earlier row holds it too.
    void add(int row, const std::vector<std::string>& names);

private:
    struct Slot {
        std::uint32_t hash = 0;
        int row = 0;  // 0: free
    };
    // From the first four bytes, the last four and the length, with two
    // multiplications that do not wait for each other: names of one source
    // mostly differ there (LOOP27, NEXT143), and equal hashes are compared
    // in full anyway.
    static std::uint32_t hashOf(std::string_view name) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        if (name.size() >= 4) {
            std::memcpy(&head, name.data(), 4);
            std::memcpy(&tail, name.data() + name.size() - 4, 4);
        } else {
            for (const char c : name) head = (head << 8) | static_cast<unsigned char>(c);
        }
        const std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ name.size();
        return static_cast<std::uint32_t>(h >> 32);
    }

    std::vector<Slot> slots_ = std::vector<Slot>(1);
    std::size_t mask_ = 0;
};

}  // namespace pellux
