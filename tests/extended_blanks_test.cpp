// The blank scans of the extended split: sixteen, eight or one byte a
// step, the last step of a line reading its last bytes again. Every start
// and end in lines of every length up to 40, against a byte-by-byte scan.
#include <gtest/gtest.h>

#include <string>

#include "extended/blanks.h"

namespace {

std::size_t skippedOneByOne(const std::string& line, std::size_t at, std::size_t end) {
    while (at < end && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at;
}

std::size_t trimmedOneByOne(const std::string& line, std::size_t begin, std::size_t end) {
    while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    return end;
}

TEST(ExtendedBlanks, EveryStartAndEndInLinesOfEveryLength) {
    // A non-blank byte at one place (or none) among blanks of each mix.
    const std::string mixes[] = {" ", "\t", " \t\t"};
    for (const std::string& mix : mixes) {
        for (std::size_t length = 0; length <= 40; ++length) {
            for (std::size_t mark = 0; mark <= length; ++mark) {
                std::string line;
                while (line.size() < length) line += mix[line.size() % mix.size()];
                if (mark < length) line[mark] = 'x';
                for (std::size_t end = 0; end <= length; ++end) {
                    for (std::size_t at = 0; at <= end; ++at) {
                        ASSERT_EQ(pellux::extended::skipBlanks(line, at, end), skippedOneByOne(line, at, end))
                            << length << " " << mark << " " << at << "-" << end;
                        ASSERT_EQ(pellux::extended::trimEnd(line, at, end), trimmedOneByOne(line, at, end))
                            << length << " " << mark << " " << at << "-" << end;
                    }
                }
            }
        }
    }
}

}  // namespace
