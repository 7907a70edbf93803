/*
 * Keeps, for the 64 KB, the last byte put at each address and the line that put it, then cuts
 * images out of that. takeLine has to see the whole program before binary or cpmProgram is called,
 * and both of these only choose the bounds and the wording for image. An outcome carries either
 * bytes or problems, not both.
 */
#include "output/memory_image.h"

#include <algorithm>
#include <utility>

#include "output/text_forms.h"

namespace pellux {

void MemoryImage::takeLine(const FinishedLine& line) {
    // Owner 0 means that no byte was put, so a line that places bytes needs a physicalLine above
    // 0.
    const std::uint64_t owner = line.physicalLine;
    bool clashed = false;
    placement_.place(line, [&](std::uint32_t address, std::uint8_t byte) {
        std::uint64_t& earlier = owners_[address];
        if (earlier != 0 && !clashed) {
            clashed = true;
            ++clashLines_;
            if (clashes_.size() < kKeptProblems) clashes_.push_back({owner, earlier, address});
        }
        // The later byte replaces the earlier one and its owner, so a third line at this address
        // is reported against the second.
        earlier = owner;
        bytes_[address] = byte;
        lowest_ = std::min(lowest_, address);
        highest_ = std::max(highest_, address);
    });
}

ImageOutcome MemoryImage::image(std::uint32_t start, std::optional<std::uint32_t> last, std::uint8_t fill,
                                const std::string& outside) const {
    ImageOutcome outcome;
    for (const Clash& clash : clashes_)
        outcome.problems.push_back({clash.line, "two bytes at " +
                                                    hexConstant(static_cast<std::uint16_t>(clash.address)) + " (line " +
                                                    std::to_string(clash.earlier) + " put one there first)"});
    // Counts each line that clashed, also those beyond the ten kept in clashes_.
    outcome.problemCount = clashLines_;
    // Each line with bytes outside the image, once, at its lowest such byte.
    const std::uint32_t end = last ? *last : std::max(highest_, start);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> below;
    for (std::uint32_t address = 0; address < HexPlacement::kSize; ++address)
        if (owners_[address] != 0 && (address < start || address > end)) below.emplace_back(owners_[address], address);
    // Sorted by line and then address, so unique keeps the lowest address of each line: of (7,
    // 20H) and (7, 21H) the first stays.
    std::sort(below.begin(), below.end());
    below.erase(
        std::unique(below.begin(), below.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        below.end());
    outcome.problemCount += below.size();
    for (const auto& [line, address] : below) {
        // There are at most ten clashes, so at least ten outside bytes get in if there are that
        // many. The sort below can then pick the first ten of both kinds together.
        if (outcome.problems.size() == 2 * kKeptProblems) break;
        outcome.problems.push_back(
            {line, "a byte at " + hexConstant(static_cast<std::uint16_t>(address)) + ", " + outside});
    }
    std::stable_sort(outcome.problems.begin(), outcome.problems.end(),
                     [](const auto& a, const auto& b) { return a.line < b.line; });
    if (outcome.problems.size() > kKeptProblems) outcome.problems.resize(kKeptProblems);
    // With nothing written and no last address the image is empty; with a last address it is made
    // of fill alone.
    if (!outcome.problems.empty() || (lowest_ > highest_ && !last)) return outcome;
    outcome.bytes.reserve(end + 1 - start);
    for (std::uint32_t address = start; address <= end; ++address)
        outcome.bytes.push_back(static_cast<char>(owners_[address] != 0 ? bytes_[address] : fill));
    return outcome;
}

ImageOutcome MemoryImage::binary(const BinaryLayout& layout) const {
    const std::uint32_t start = layout.start ? *layout.start : lowest_ > highest_ ? 0 : lowest_;
    // From the lowest to the highest address written no byte can lie outside, so the message text
    // is not needed.
    if (!layout.start && !layout.size) return image(start, {}, layout.fill, {});
    std::optional<std::uint32_t> last;
    // Start E000H and size 2000H end at FFFFH, the highest address an image can reach.
    if (layout.size) last = std::min(start + *layout.size, HexPlacement::kSize) - 1;
    return image(start, last, layout.fill,
                 "outside the image from " + hexConstant(static_cast<std::uint16_t>(start)) + " to " +
                     hexConstant(static_cast<std::uint16_t>(last ? *last : 0xFFFF)));
}

// With no last address only bytes below 0100H can lie outside, which is why the message names just
// that case.
ImageOutcome MemoryImage::cpmProgram(std::uint8_t fill) const {
    return image(0x100, {}, fill, "below 0100H, where a CP/M program starts");
}

}  // namespace pellux
