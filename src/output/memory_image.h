#pragma once
// The program's bytes laid out in the 64 KB, each with the line that put it
// there, at the addresses the HEX records give them; and the images made of
// it: a raw image (NAME.BIN) and a CP/M program (NAME.COM), or the lines
// that keep one from being made.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/finished_line.h"
#include "output/hex_placement.h"

namespace pellux {

// A line that keeps an image from being made, and why.
struct ImageProblem {
    std::uint64_t line = 0;
    std::string message;
    bool operator==(const ImageProblem&) const = default;
};

// The bytes of an image, or its first problems in line order and how many
// there are in all (a line has at most one of each kind).
struct ImageOutcome {
    std::string bytes;
    std::vector<ImageProblem> problems;
    std::uint64_t problemCount = 0;
};

struct BinaryLayout {
    std::uint8_t fill = 0x00;
    // The image's first address; by default the lowest one written.
    std::optional<std::uint16_t> start;
    // Its size in bytes (a ROM's), the rest filled; by default up to the
    // highest address written. start + size is at most 10000H.
    std::optional<std::uint32_t> size;
    bool operator==(const BinaryLayout&) const = default;
};

class MemoryImage {
public:
    static constexpr std::size_t kKeptProblems = 10;
    MemoryImage() : bytes_(HexPlacement::kSize, 0), owners_(HexPlacement::kSize, 0) {}

    // A listed line of pass 2, by its file line (physicalLine).
    void takeLine(const FinishedLine& line);
    // A raw image from the layout's start to the highest address written.
    ImageOutcome binary(const BinaryLayout& layout) const;
    // A CP/M program: the image from 0100H, its gaps filled.
    ImageOutcome cpmProgram(std::uint8_t fill) const;

private:
    struct Clash {
        std::uint64_t line;
        std::uint64_t earlier;
        std::uint32_t address;
    };
    // The image from start to last (inclusive), or to the highest address
    // written; a byte outside is a problem.
    ImageOutcome image(std::uint32_t start, std::optional<std::uint32_t> last, std::uint8_t fill,
                       const std::string& outside) const;

    std::vector<std::uint8_t> bytes_;
    // The file line that put each byte; 0 where none was put.
    std::vector<std::uint64_t> owners_;
    std::uint32_t lowest_ = HexPlacement::kSize;
    std::uint32_t highest_ = 0;
    HexPlacement placement_;
    // The first clash of each line, for the first lines that have one.
    std::vector<Clash> clashes_;
    std::uint64_t clashLines_ = 0;
};

}  // namespace pellux
