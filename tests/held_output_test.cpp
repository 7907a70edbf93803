// Standard error held in one buffer: many lines make few writes, in order,
// and a signal handler that writes out what is held (Ctrl-Z) never makes a
// line go out twice, also when it interrupts a flush.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "console/held_output.h"
#include "files/memory_files.h"
#include "files/spool.h"
#include "run_in_memory.h"

namespace {

using pellux::HeldOutput;

// Records each write; `during` runs inside the first write (as a signal
// handler would interrupt it).
class RecordingSink : public pellux::ByteSink {
public:
    std::vector<std::string> writes;
    std::function<void()> during;
    void write(const char* data, std::size_t n) override {
        writes.emplace_back(data, n);
        if (during) std::exchange(during, nullptr)();
    }
    void close() override {}
    std::string text() const {
        std::string all;
        for (const std::string& piece : writes) all += piece;
        return all;
    }
};

// A pipe that takes the handler's writes, read back whole.
class HandlerPipe {
public:
    HandlerPipe() {
        if (pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) ADD_FAILURE() << "no pipe";
        fcntl(ends_[1], F_SETPIPE_SZ, 1 << 20);
    }
    ~HandlerPipe() {
        close(ends_[0]);
        close(ends_[1]);
    }
    int writer() const { return ends_[1]; }
    std::string taken() {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = read(ends_[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    int ends_[2] = {-1, -1};
};

std::string warningLine(int n) { return "prog.asm:" + std::to_string(n) + ": warning: only one operator counts"; }

TEST(HeldOutput, ManyLinesGoOutInFewWritesInTheirOrder) {
    RecordingSink sink;
    std::string expected;
    {
        HeldOutput held(sink, -1);
        for (int n = 1; n <= 100000; ++n) {
            held.writeLine(warningLine(n));
            expected += warningLine(n) + "\n";
        }
        EXPECT_LT(expected.size() - sink.text().size(), HeldOutput::kSize) << "more held than the buffer";
    }  // the rest goes out here
    EXPECT_EQ(sink.text(), expected);
    EXPECT_LE(sink.writes.size(), expected.size() / (HeldOutput::kSize - 64) + 1);
    for (const std::string& piece : sink.writes) EXPECT_EQ(piece.back(), '\n') << "a write ends inside a line";
}

TEST(HeldOutput, ALineLongerThanTheBufferGoesOutWholeAfterWhatCameFirst) {
    RecordingSink sink;
    HeldOutput held(sink, -1);
    const std::string longLine(HeldOutput::kSize * 2, 'x');
    held.writeLine("first");
    held.writeLine(longLine);
    held.writeLine("last");
    held.flush();
    EXPECT_EQ(sink.text(), "first\n" + longLine + "\nlast\n");
}

// A line formed in pieces is held only once it ends: neither a flush nor
// a handler in the middle of it lets part of it out, and one that grows
// past the buffer still goes out whole, after what came first.
TEST(HeldOutput, ALineFormedInPiecesGoesOutWholeOnceEnded) {
    struct Case {
        const char* name;
        std::size_t filler;  // bytes of a line held before the pieced one
        std::vector<std::size_t> pieces;
    };
    const Case cases[] = {
        {"small pieces", 10, {5, 7, 1}},
        {"across the buffer's end", HeldOutput::kSize - 20, {15, 15, 15}},
        {"ends where the buffer ends", HeldOutput::kSize - 11, {5, 5}},
        {"longer than the buffer", 100, {HeldOutput::kSize - 50, 200, HeldOutput::kSize}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        HandlerPipe pipe;
        HeldOutput held(sink, pipe.writer());
        const std::string filler(c.filler, 'f');
        held.writeLine(filler);
        std::string line;
        char letter = 'a';
        for (const std::size_t size : c.pieces) {
            const std::string piece(size, letter++);
            held.append(piece);
            line += piece;
            held.writeFromSignalHandler();
            held.flush();
        }
        const std::string handlerText = pipe.taken();
        // The filler, unless the pieces made room by flushing it first.
        EXPECT_TRUE(handlerText.empty() || handlerText == filler + "\n") << handlerText.size();
        held.endLine();
        held.writeLine("last");
        held.flush();
        EXPECT_EQ(handlerText + sink.text(), filler + "\n" + line + "\nlast\n");
    }
}

// A line joined of two pieces is held and written as the same line formed
// in pieces: in the room left, at the buffer's end, or longer than it.
TEST(HeldOutput, AJoinedLineGoesOutAsItsPiecesWould) {
    struct Case {
        const char* name;
        std::size_t filler;  // bytes of a line held before the joined one
        std::size_t head;
        std::size_t text;
    };
    const Case cases[] = {
        {"small", 10, 20, 100},
        {"fills the buffer exactly", 100, 50, HeldOutput::kSize - 101 - 50 - 1},
        {"one byte past the buffer", 100, 50, HeldOutput::kSize - 101 - 50},
        {"empty pieces", 10, 0, 0},
        {"longer than the buffer", 100, 30, HeldOutput::kSize + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        const std::string filler(c.filler, 'f');
        const std::string head(c.head, 'h');
        const std::string text(c.text, 't');
        {
            HeldOutput held(sink, -1);
            held.writeLine(filler);
            held.writeJoinedLine(head, text);
            held.writeJoinedLine("next:", "line");
        }
        EXPECT_EQ(sink.text(), filler + "\n" + head + text + "\nnext:line\n");
        if (c.head + c.text < HeldOutput::kSize) {
            for (const std::string& piece : sink.writes) EXPECT_EQ(piece.back(), '\n') << "a write ends inside a line";
        }
    }
}

// Bytes written in the room after a line's first pieces end the line as
// the same bytes appended would: with room to spare, with less left than
// asked (the lines held go out first), filling the buffer to its end, and
// after a head too long to hold (no room: the bytes are appended). Until
// the line ends, a handler lets none of it out.
TEST(HeldOutput, ALineEndedInItsRoomGoesOutAsAppendedWould) {
    constexpr std::size_t kWholeRoom = 0;
    struct Case {
        const char* name;
        std::size_t filler;  // bytes of a line held before
        std::size_t head;    // appended before the room is asked for
        std::size_t text;    // written in the room (kWholeRoom: all of it)
    };
    const Case cases[] = {
        {"room to spare", 10, 20, 100},
        {"less left than asked", HeldOutput::kSize - 300, 20, 400},
        {"the whole room", 100, 50, kWholeRoom},
        {"a head too long to hold", 10, HeldOutput::kSize + 5, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        HandlerPipe pipe;
        const std::string filler(c.filler, 'f');
        const std::string head(c.head, 'h');
        std::string text;
        {
            HeldOutput held(sink, pipe.writer());
            held.writeLine(filler);
            held.append(head);
            const std::span<char> room = held.roomInLine(512);
            if (c.head < HeldOutput::kSize) {
                EXPECT_GE(room.size(), 512u);
            }
            text.assign(c.text == kWholeRoom ? room.size() : c.text, 't');
            if (room.size() >= text.size()) {
                std::copy(text.begin(), text.end(), room.begin());
                held.writeFromSignalHandler();
                held.endLineWritten(text.size());
            } else {
                held.append(text);
                held.endLine();
            }
            held.writeLine("next");
        }
        const std::string handlerText = pipe.taken();
        EXPECT_TRUE(handlerText.empty() || handlerText == filler + "\n") << handlerText.size();
        EXPECT_EQ(handlerText + sink.text(), filler + "\n" + head + text + "\nnext\n");
    }
}

TEST(HeldOutput, NothingHeldMakesNoWrite) {
    RecordingSink sink;
    HeldOutput held(sink, -1);
    held.flush();
    held.writeLine("one");
    held.flush();
    held.flush();
    EXPECT_EQ(sink.writes, (std::vector<std::string>{"one\n"}));
}

TEST(HeldOutput, WhatAHandlerWroteIsNotWrittenAgain) {
    RecordingSink sink;
    HandlerPipe pipe;
    HeldOutput held(sink, pipe.writer());
    held.writeLine("before the stop");
    held.writeFromSignalHandler();
    held.writeFromSignalHandler();  // a second stop: nothing new
    EXPECT_EQ(pipe.taken(), "before the stop\n");
    held.writeLine("after it");
    held.flush();
    EXPECT_EQ(sink.text(), "after it\n");
}

TEST(HeldOutput, AHandlerDuringAFlushLeavesTheTextToTheFlush) {
    RecordingSink sink;
    HandlerPipe pipe;
    HeldOutput held(sink, pipe.writer());
    held.writeLine("one");
    held.writeLine("two");
    sink.during = [&held] { held.writeFromSignalHandler(); };
    held.flush();
    EXPECT_EQ(pipe.taken(), "");
    EXPECT_EQ(sink.text(), "one\ntwo\n");
    held.writeLine("three");
    held.writeFromSignalHandler();
    EXPECT_EQ(pipe.taken(), "three\n");
    held.flush();
    EXPECT_EQ(sink.text(), "one\ntwo\n");
}

// Held back while the screen console has the terminal: flushes and a full
// buffer let nothing out, and on release everything comes in its order,
// whether it stayed in the buffer, the spool's memory or its scratch file,
// or (when no scratch file can be made) at once where it would be lost.
TEST(HeldOutput, HeldBackLinesComeOnReleaseInTheirOrder) {
    struct Case {
        const char* name;
        int lines;
        std::size_t inMemory;  // the spool's memory before a scratch file
        bool scratch;          // a scratch file is needed
    };
    const Case cases[] = {
        {"within the buffer", 10, 1 << 20, false},
        {"past the buffer, in memory", 20000, 1 << 24, false},
        {"past memory, in a scratch file", 20000, 100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pellux::MemoryFileSystem files;
        pellux::SpoolSink spool(files, "/tmp/errors", c.inMemory);
        RecordingSink sink;
        HeldOutput held(sink, -1);
        held.holdBack(spool);
        std::string expected;
        for (int n = 1; n <= c.lines; ++n) {
            held.writeLine(warningLine(n));
            expected += warningLine(n) + "\n";
            if (n % 1000 == 0) held.flush();
        }
        held.flush();
        EXPECT_EQ(sink.text(), "");
        held.release();
        EXPECT_EQ(sink.text(), expected);
        EXPECT_EQ(files.scratchFiles > 0, c.scratch);
        held.writeLine("after");
        held.flush();
        EXPECT_EQ(sink.text(), expected + "after\n");
    }
}

TEST(HeldOutput, HeldBackLinesGoOutAtOnceWhenNoScratchFileCanBeMade) {
    pellux::MemoryFileSystem files;
    files.failOnCreate["/tmp/errors"] = "Read-only file system";
    pellux::SpoolSink spool(files, "/tmp/errors", 100000);
    RecordingSink sink;
    HeldOutput held(sink, -1);
    held.holdBack(spool);
    std::string expected;
    for (int n = 1; n <= 20000; ++n) {
        held.writeLine(warningLine(n));
        expected += warningLine(n) + "\n";
    }
    EXPECT_FALSE(sink.text().empty()) << "nothing held back any more";
    held.flush();
    EXPECT_EQ(sink.text(), expected);
    held.release();
    EXPECT_EQ(sink.text(), expected);
}

// Ctrl-Z gives the terminal back: a handler writes what the buffer holds,
// unless earlier lines wait in the spool, which must come first.
TEST(HeldOutput, AHandlerWritesHeldBackLinesOnlyWhenNoneWaitBeforeThem) {
    pellux::MemoryFileSystem files;
    pellux::SpoolSink spool(files, "/tmp/errors", 1 << 24);
    RecordingSink sink;
    HandlerPipe pipe;
    HeldOutput held(sink, pipe.writer());
    held.holdBack(spool);
    held.writeLine("one");
    held.writeFromSignalHandler();
    EXPECT_EQ(pipe.taken(), "one\n");
    std::string expected;
    for (int n = 1; n <= 5000; ++n) {
        held.writeLine(warningLine(n));
        expected += warningLine(n) + "\n";
    }
    held.writeFromSignalHandler();
    EXPECT_EQ(pipe.taken(), "") << "lines wait in the spool";
    held.release();
    EXPECT_EQ(sink.text(), expected);
}

// A whole run with a warning on every line, standard error held as the
// program holds it: the same text as line by line, in a few writes.
TEST(HeldOutput, AWarningOnEveryLineOfARunMakesFewWrites) {
    std::string source;
    for (int i = 0; i < 20000; ++i) source += " MVI A,1+2+3\r\n";
    source += " END\r\n";

    pellux::testing::MemoryRun lineByLine;
    lineByLine.options.warnings = true;
    lineByLine.files.files["prog.asm"] = source;
    lineByLine.run({"prog"});

    pellux::MemoryFileSystem files;
    files.files["prog.asm"] = source;
    pellux::testing::StringSink out;
    pellux::BatchConsole console(out, nullptr);
    RecordingSink sink;
    {
        HeldOutput held(sink, -1);
        pellux::Platform platform{console, files, held, pellux::testing::fixedListingTime};
        pellux::RunOptions options;
        options.warnings = true;
        EXPECT_EQ(pellux::runAssembler({"prog"}, options, platform).exitStatus, 0);
    }
    ASSERT_GT(lineByLine.standardError.size(), 20000u * 50);
    EXPECT_EQ(sink.text(), lineByLine.standardError);
    EXPECT_LE(sink.writes.size(), sink.text().size() / (HeldOutput::kSize / 2) + 1);
}

}  // namespace
