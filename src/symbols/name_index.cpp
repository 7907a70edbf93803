#include "symbols/name_index.h"

namespace pellux {

void NameIndex::reset(std::size_t rows) {
    // At most a quarter full: most searches end at their first slot.
    std::size_t size = 8;
    while (size < 4 * rows) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
}

void NameIndex::add(int row, const std::vector<std::string>& names) {
    const std::string& name = names[static_cast<std::size_t>(row)];
    const std::uint32_t hash = hashOf(name);
    std::size_t at = hash & mask_;
    for (; slots_[at].row != 0; at = (at + 1) & mask_)
        if (slots_[at].hash == hash && names[static_cast<std::size_t>(slots_[at].row)] == name) return;
    slots_[at] = {hash, row};
}

}  // namespace pellux
