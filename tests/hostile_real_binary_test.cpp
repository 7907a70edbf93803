// Odd sources that need the real binary: memory on a huge file, and control
// bytes in front of a real terminal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hardening_child.h"
#include "tmux_session.h"

namespace {

using pellux::testing::Child;
using pellux::testing::ChildOptions;
using pellux::testing::ScratchDir;
using pellux::testing::shellQuoted;
using pellux::testing::TmuxSession;
using pellux::testing::writeWholeFile;

TEST(Memory, StaysBoundedByTheLongestLineNotTheFileSize) {
    ScratchDir dir;
    constexpr std::size_t kFileSize = 200u * 1024 * 1024;
    {
        const std::string line =
            "; a comment line of a modest length, as programs have them, with some more text to pass 100\r\n";
        std::string chunk;
        while (chunk.size() < 1024 * 1024) chunk += line;
        std::ofstream out(dir / "prog.asm", std::ios::binary);
        for (std::size_t written = 0; written < kFileSize; written += chunk.size())
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    // A sanitizer's quarantine of freed blocks would grow to 256 MB by itself.
    std::string asan = "ASAN_OPTIONS=quarantine_size_mb=16";
    if (const char* inherited = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + inherited;
    Child child(ChildOptions{dir.path(), {"prog"}, {"SOURCE_DATE_EPOCH=0", asan}});
    EXPECT_EQ(child.exitStatus(), 1) << child.standardError();  // no END
    EXPECT_GT(std::filesystem::file_size(dir / "prog.lst"), kFileSize / 2);
    EXPECT_LT(child.maxRssKb(), 64 * 1024) << "peak memory in kB for a file of " << kFileSize / 1024 << " kB";
}

// Escape sequences in the source would retitle the window or clear the
// screen if they reached the terminal as they are.
TEST(ScreenModeSource, EscapeSequencesChangeNeitherTitleNorScreen) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    writeWholeFile(dir / "prog.asm",
                   "X:      MVI     A,\x1b[2J\x1b[H ; \x1b]2;owned\x07\r\n"
                   "        END\r\n");
    TmuxSession session(dir.path(), "SOURCE_DATE_EPOCH=0 " + shellQuoted(PELLUX_BINARY) + " prog");
    ASSERT_EQ(session.waitForExit(), 1);
    EXPECT_EQ(session.display("#{pane_title}").find("owned"), std::string::npos);
    const auto rows = session.screen();
    EXPECT_NE(rows[0].find("╔═"), std::string::npos) << "the banner was cleared away: " << rows[0];
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    // The echo of the faulty line shows every byte as its glyph.
    EXPECT_NE(all.find("MVI     A,←[2J←[H ; ←]2;owned•"), std::string::npos) << all;
}

}  // namespace

namespace {

// A source line is held once, at its length: no copy while it is read, no
// growth to twice its size, no whole copy in the console's echo of it.
TEST(Memory, ALongLinePeaksNearItsOwnLength) {
    constexpr std::size_t kLineLength = 96u * 1024 * 1024;
    const std::string tabs(1024 * 1024, '\t');
    const std::string letters(1024 * 1024, 'x');
    struct LongLine {
        const char* start;
        const std::string* piece;  // repeated up to the length
        std::size_t columnsEach;
        int exitStatus;
        bool extended;  // -x: a statement past 255 characters is an error
    };
    // A comment of tabs (each takes eight columns), and a faulty operand
    // that the console echoes; in both languages.
    for (const LongLine& c : {LongLine{";", &tabs, 8, 0, false}, LongLine{"        MVI     A,", &letters, 1, 1, false},
                              LongLine{";", &tabs, 8, 0, true}, LongLine{"        MVI     A,", &letters, 1, 1, true}}) {
        ScratchDir dir;
        {
            std::ofstream out(dir / "prog.asm", std::ios::binary);
            out << c.start;
            for (std::size_t written = 0; written < kLineLength / c.columnsEach; written += c.piece->size())
                out << *c.piece;
            out << "\r\n        END\r\n";
        }
        std::string asan = "ASAN_OPTIONS=quarantine_size_mb=16";
        if (const char* inherited = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + inherited;
        std::vector<std::string> arguments = {"prog"};
        if (c.extended) arguments.insert(arguments.begin(), "-x");
        Child child(ChildOptions{dir.path(), arguments, {"SOURCE_DATE_EPOCH=0", asan}});
        EXPECT_EQ(child.exitStatus(), c.exitStatus) << child.standardError();
        const long lineKb = static_cast<long>(kLineLength / 1024);
        EXPECT_LT(child.maxRssKb(), lineKb * 3 / 2)
            << "peak memory in kB for a line of " << lineKb << " kB" << (c.extended ? " with -x" : "");
    }
}

}  // namespace
