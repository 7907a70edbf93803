// Values as the warnings write them: the quick form of whole values gives
// the text of the general one, and a message knows whether its source
// pieces are plain ASCII.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/message_text.h"
#include "core/warning_text.h"

namespace {

// Wraps the appending form so that a test gets its result as a value. The text starts empty, so
// what comes back is only what appendDecimalGeneral wrote, and it serves as the reference the
// quick form is held against.
std::string general(float value) {
    std::string text;
    pellux::appendDecimalGeneral(text, value);
    return text;
}

// decimalText must agree with general on whole values and on those it cannot treat as whole:
// fractions, infinities, NaN and -0. The second loop doubles from 1 to 2^33, the last power below
// 1e10. Above 2^24 floats lie more than 1 apart, so value - 1 and value + 1 can round back to
// value; nextafter still gives the true neighbour below. At value 1, value - 1 is 0, which the
// sign loop also tries as -0.
TEST(WarningText, WholeValuesReadAsTheGeneralFormWritesThem) {
    // clang-format off
    const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 9.0f, 10.0f, -10.0f, 99.0f, 65535.0f, 65536.0f, -32768.0f,
                           16777216.0f, 16777217.0f, -16777216.0f, 123456789.0f, 999999936.0f, 1e9f, -1e9f,
                           1000000064.0f, 2147483648.0f, -2147483648.0f, 1e15f, 0.5f, -0.5f, 1.5f, 2.25f, 1e-7f,
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::denorm_min(), std::nextafter(1e9f, 0.0f),
                           std::nextafter(1e9f, 2e9f)};
    // clang-format on
    for (const float value : edges) EXPECT_EQ(pellux::decimalText(value), general(value)) << value;
    // Every power of two and its neighbours, both signs.
    for (float value = 1.0f; value < 1e10f; value *= 2.0f)
        for (const float near : {value, value - 1.0f, value + 1.0f, std::nextafter(value, 0.0f)})
            for (const float withSign : {near, -near})
                EXPECT_EQ(pellux::decimalText(withSign), general(withSign)) << withSign;
}

// The same digits must come out of both overloads, the one for a MessageText and the one for a
// std::string. In the message they start behind five bytes of text, so the number must go in at
// the end of what is there and leave it whole.
TEST(WarningText, UnsignedNumbersReadAsToString) {
    // Each width, and where the digits stop fitting 32 bits and 16 bytes.
    // clang-format off
    const std::uint64_t values[] = {0, 1, 9, 10, 11, 99, 100, 101, 999, 1000, 32768, 65535, 123456789,
                                    4294967295ull, 4294967296ull, 9999999999999999ull, 10000000000000000ull,
                                    18446744073709551615ull};
    // clang-format on
    for (const std::uint64_t value : values) {
        pellux::MessageText message;
        message += std::string_view("line ");
        pellux::appendUnsigned(message, value);
        EXPECT_EQ(message.view(), "line " + std::to_string(value));
        std::string text;
        pellux::appendUnsigned(text, value);
        EXPECT_EQ(text, std::to_string(value));
    }
}

TEST(WarningText, AMessageIsPlainAsciiUnlessASourcePieceIsNot) {
    struct Case {
        const char* name;
        std::string piece;
        bool plain;
    };
    // The pieces have a byte outside 20H to 7EH at the front, in the middle or at the end, over
    // many lengths, so that a check taking several bytes at a time is tried on each part. Some
    // literals are split because a hex escape takes in the hex digits behind it: "\xFFA" would be
    // one escape. The NUL is built with a count, since a string made from a literal would end
    // before it.
    const Case cases[] = {
        {"empty", "", true},
        {"short", "1+2", true},
        {"blank and tilde", " ~ ~ ~ ~ ~ ~", true},
        {"five", "1+2+3", true},
        {"seven", "ABCDEFG", true},
        {"eight", "ABCDEFGH", true},
        {"high first of four", std::string(1, '\x80') + "BCD", false},
        {"control last of six", "ABCDE\x01", false},
        {"DEL last of seven", "ABCDEF\x7F", false},
        {"control in short", "A\x1F", false},
        {"high first of two",
         "\xFF"
         "A",
         false},
        {"control in the middle of three",
         "A\x01"
         "B",
         false},
        {"one", "A", true},
        {"DEL", "\x7F", false},
        {"NUL", std::string(1, '\0'), false},
        {"high first of nine", std::string(1, '\x80') + "BCDEFGHI", false},
        {"high in the overlap", "ABCDEFGHI\xFF", false},
        {"control in the middle of twenty", "ABCDEFGHIJ\x01LMNOPQRST", false},
        {"high last of sixteen", "ABCDEFGHIJKLMNO\xC0", false},
        {"control first of twelve",
         "\x02"
         "BCDEFGHIJKL",
         false},
        {"sixteen", "ABCDEFGHIJKLMNOP", true},
        {"seventeen", "ABCDEFGHIJKLMNOPQ", true},
        {"high last of seventeen", "ABCDEFGHIJKLMNOP\x90", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pellux::MessageText message;
        message += std::string_view("the program's own text is taken as it is: ");
        EXPECT_TRUE(message.plainAscii());
        message.appendSource(c.piece);
        // This plain piece comes last on purpose: once a piece was not plain, a later plain one
        // must not turn the answer back to true.
        message.appendSource("2+3");
        EXPECT_EQ(message.plainAscii(), c.plain);
        // The 3 is the length of "2+3". The tail of the view is compared byte for byte, so the odd
        // bytes, NUL included, must be held unchanged; being not plain only shows in the flag.
        EXPECT_EQ(message.view().substr(message.size() - c.piece.size() - 3), c.piece + "2+3");
        // Clearing must drop the flag along with the text. The writeBounded part below relies on
        // it, as it checks the whole view and the flag again from an empty message.
        message.clear();
        EXPECT_TRUE(message.plainAscii());
        // The same pieces written with one room check.
        message.writeBounded(64 + c.piece.size(), [&](pellux::MessageCursor& out) {
            // What is written here is 6 bytes more than the piece, well within the bound of 64
            // more given above. The bound has to cover all that the callback writes.
            out += std::string_view("in ");
            out.appendSource(c.piece);
            out.appendSource("2+3");
        });
        EXPECT_EQ(message.view(), "in " + c.piece + "2+3");
        EXPECT_EQ(message.plainAscii(), c.plain);
    }
}

// A message started in someone else's room stays there while it fits and
// takes what it holds along into a buffer of its own when it does not,
// writing nothing past the room.
TEST(WarningText, AMessageOutgrowingItsRoomMovesWhole) {
    struct Case {
        const char* name;
        std::size_t room;
        std::vector<std::string> pieces;
        bool staysInRoom;
    };
    // Each piece has a one-digit number before it. The first case ends at 25 bytes of its 64. In
    // the second, 11 bytes are held after the first piece and the second brings that to 22, past
    // the room of 20. In the third the room of 8 is too small even for the first piece.
    const Case cases[] = {
        {"fits", 64, {"bytes at ", "0100H", " go over"}, true},
        {"one byte over", 20, {"0123456789", "abcdefghij", "!"}, false},
        {"the first piece over", 8, {"longer than eight", " and more"}, false},
        {"much longer", 32, {std::string(300, 'x'), std::string(700, 'y')}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr char kGuard = '#';
        // The 32 guard bytes behind the room make a write past it visible. A move of 16 bytes that
        // starts within the room ends inside them, so it is caught without leaving the buffer.
        std::string buffer(c.room + 32, kGuard);
        pellux::MessageText message;
        message.startIn(buffer.data(), c.room);
        std::string expected;
        for (const std::string& piece : c.pieces) {
            // Numbers go in by fixed moves of 16 bytes: they need the room too.
            pellux::appendUnsigned(message, 7);
            message += piece;
            expected += "7" + piece;
        }
        EXPECT_EQ(message.view(), expected);
        EXPECT_EQ(message.isIn(buffer.data()), c.staysInRoom);
        EXPECT_EQ(buffer.substr(c.room), std::string(32, kGuard));
        if (c.staysInRoom) {
            EXPECT_EQ(buffer.substr(0, expected.size()), expected);
        }
        // A cleared message goes on in a buffer of its own, even in the case that stayed in the
        // room until here. The room is lent for one message only.
        message.clear();
        message += std::string_view("next");
        EXPECT_EQ(message.view(), "next");
        EXPECT_FALSE(message.isIn(buffer.data()));
    }
}

}  // namespace
