// The scan of the start-up for a first line passes over NUL bytes, which a
// huge sparse file holds by the terabyte: a stop signal and Esc end it as
// they end the passes, while it is still going.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "lines_to.h"
#include "run_in_memory.h"

namespace {

using pellux::testing::fixedListingTime;
using pellux::testing::StringSink;

// The reads of the source so far, and the one at which the stop comes.
struct ScanReads {
    int count = 0;
    int stopAt = 0;
};
ScanReads gReads;  // read by a plain function, as a signal handler's flag is

int stopOnceReadsCame() { return gReads.stopAt != 0 && gReads.count >= gReads.stopAt ? SIGTERM : 0; }

// 4 GiB of NUL bytes and then a program, made up as it is read.
class NulsThenProgram : public pellux::ByteSource {
public:
    std::size_t read(char* buffer, std::size_t n) override {
        ++gReads.count;
        if (position_ < kNuls) {
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(n, kNuls - position_));
            std::memset(buffer, 0, count);
            position_ += count;
            return count;
        }
        const std::size_t offset = static_cast<std::size_t>(position_ - kNuls);
        const std::size_t count = std::min(n, kProgram.size() - offset);
        std::memcpy(buffer, kProgram.data() + offset, count);
        position_ += count;
        return count;
    }
    void rewind() override { position_ = 0; }
    void seek(std::uint64_t offset) override { position_ = offset; }

private:
    static constexpr std::uint64_t kNuls = std::uint64_t{4} << 30;
    inline static const std::string kProgram = " NOP\r\n END\r\n";
    std::uint64_t position_ = 0;
};

class HugeNulSource : public pellux::MemoryFileSystem {
public:
    pellux::OpenedSource openForReading(const std::string& name) override {
        pellux::OpenedSource opened = MemoryFileSystem::openForReading(name);
        if (opened.outcome == pellux::OpenOutcome::Opened) opened.source = std::make_unique<NulsThenProgram>();
        return opened;
    }
};

// A batch console with a keyboard on which Esc is pressed once the source
// has been read that often.
class EscAfterReads : public pellux::BatchConsole {
public:
    EscAfterReads(pellux::ByteSink& out, int reads) : BatchConsole(out, nullptr), reads_(reads) {}
    bool hasKeyboard() const override { return true; }
    int pollKey() override { return gReads.count >= reads_ ? pellux::kEscKey : pellux::kNoKey; }

private:
    int reads_;
};

struct ScanCase {
    const char* name;
    int signalAt;  // 0: none
    int escAt;     // 0: none
    int exitStatus;
    int signal;
};

class StartUpScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(StartUpScan, EndsOnAStopWhileNulBytesArePassedOver) {
    const ScanCase& c = GetParam();
    gReads = {0, c.signalAt};
    HugeNulSource files;
    files.files["prog.asm"] = "";
    files.files["prog.hex"] = ":00000001FF\r\n";  // an earlier run's
    StringSink out;
    EscAfterReads console(out, c.escAt != 0 ? c.escAt : 1 << 30);
    pellux::testing::LinesTo errorLines{[](const std::string&) {}};
    pellux::Platform platform{console, files, errorLines, fixedListingTime, stopOnceReadsCame};
    const pellux::RunOutcome outcome = pellux::runAssembler({"prog"}, pellux::RunOptions{}, platform);
    console.flush();
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    EXPECT_EQ(outcome.signal, c.signal);
    // Stopped at the next read: a few buffers into gigabytes of them.
    EXPECT_LE(gReads.count, std::max(c.signalAt, c.escAt) + 1);
    EXPECT_EQ(files.files.count("prog.lst"), 0u) << "the listing is made after the scan";
    EXPECT_EQ(files.files.count("prog.hex"), 0u) << "an earlier HEX file outlived a stopped run";
    if (c.escAt != 0) {
        EXPECT_NE(out.text.find("Assembly aborted from keyboard!!."), std::string::npos) << out.text;
    }
    gReads = {};
}

INSTANTIATE_TEST_SUITE_P(Stops, StartUpScan,
                         ::testing::Values(ScanCase{"SigtermOnTheFirstRead", 1, 0, 128 + SIGTERM, SIGTERM},
                                           ScanCase{"SigtermLater", 5, 0, 128 + SIGTERM, SIGTERM},
                                           ScanCase{"Esc", 0, 3, 130, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
