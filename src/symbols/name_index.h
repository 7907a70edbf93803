#pragma once
// The first row of each name of the symbol table, found by open addressing
// on a short hash of the name; the names themselves stay in the table.
#include <cstdint>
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
    static std::uint32_t hashOf(std::string_view name) {
        std::uint64_t h = name.size();
        for (unsigned char c : name) h = (h ^ c) * 0x100000001B3ull;
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }

    std::vector<Slot> slots_ = std::vector<Slot>(1);
    std::size_t mask_ = 0;
};

}  // namespace pellux
