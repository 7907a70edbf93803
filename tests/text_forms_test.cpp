// The number forms of the listing, the console and the cross-reference
// file, at the edges of their widths and of 64 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "output/listing_columns.h"
#include "output/text_forms.h"
#include "run_in_memory.h"

namespace {

TEST(TextForms, NumberItemIsSignDigitsBlank) {
    const std::int64_t values[] = {0,
                                   9,
                                   10,
                                   99,
                                   100,
                                   12345,
                                   -1,
                                   -100,
                                   4294967295,
                                   4294967296,
                                   10000000000,
                                   std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t v : values) {
        const std::string digits = std::to_string(v);
        EXPECT_EQ(pellux::numberItem(v), (v < 0 ? "" : " ") + digits + " ") << v;
    }
}

TEST(TextForms, LineNumberFieldIsFourColumnsOrAPercentSign) {
    EXPECT_EQ(pellux::lineNumberField(0), "   0");
    EXPECT_EQ(pellux::lineNumberField(7), "   7");
    EXPECT_EQ(pellux::lineNumberField(100), " 100");
    EXPECT_EQ(pellux::lineNumberField(9999), "9999");
    EXPECT_EQ(pellux::lineNumberField(10000), "%10000");
    EXPECT_EQ(pellux::lineNumberField(-999), "-999");
    EXPECT_EQ(pellux::lineNumberField(-1000), "%-1000");
    EXPECT_EQ(pellux::lineNumberField(123456), "%123456");
    EXPECT_EQ(pellux::lineNumberField(99999999), "%99999999");
    EXPECT_EQ(pellux::lineNumberField(100000000), "%100000000");
    for (int n = 0; n < 20000; n += 7) {
        const std::string digits = std::to_string(n);
        EXPECT_EQ(pellux::lineNumberField(n),
                  digits.size() > 4 ? "%" + digits : std::string(4 - digits.size(), ' ') + digits);
    }
    EXPECT_EQ(pellux::lineNumberField(2147483647), "%2147483647");
    EXPECT_EQ(pellux::lineNumberField(std::numeric_limits<std::int64_t>::min()), "%-9223372036854775808");
}

}  // namespace

// The listing counts the field of each statement line up from the last one;
// every field must still be the one formed from its number, across every
// change of width and after EJECT and TITLE, which take their number back.
TEST(TextForms, ListingLineNumbersAcrossEveryWidth) {
    std::string source;
    for (int i = 1; i <= 10030; ++i)
        source += i % 997 == 0 ? " EJECT\r\n" : i % 1999 == 0 ? " TITLE T\r\n" : " NOP\r\n";
    source += " END\r\n";
    auto run = pellux::testing::MemoryRun::assemble(source);
    const std::string& listing = run.listing();
    // EJECT and TITLE lines give their number back: the statements are
    // numbered 1, 2, 3, ... across them.
    std::int64_t expected = 0;
    for (std::size_t at = 0; at < listing.size();) {
        const std::size_t end = listing.find("\r\n", at);
        const std::string line = listing.substr(at, end - at);
        at = end + 2;
        const std::size_t statement = line.find("   NOP");
        if (line.size() < 14 || statement == std::string::npos) continue;
        ASSERT_EQ(line.substr(14, statement - 14), pellux::lineNumberField(++expected)) << line;
    }
    const int checked = static_cast<int>(expected);
    EXPECT_EQ(checked, 10030 - 10 - 5);
}

// The field both listings keep for their statement lines, counted up from
// the last one or formed anew: the field and the digits alone (the page's
// anchor) must be those of the number, across each change of width, after
// a gap, back down, and for numbers the count-up cannot take.
TEST(TextForms, LineNumberFieldCountedUpOrFormedAnew) {
    const std::int64_t runs[][2] = {
        {1, 12},       {95, 105},
        {9995, 10005}, {99995, 100005},
        {3, 5},        {99999998, 100000002},
        {-3, 2},       {std::numeric_limits<std::int64_t>::max() - 2, std::numeric_limits<std::int64_t>::max()}};
    pellux::LineNumberField field;
    for (const auto& run : runs) {
        for (std::int64_t n = run[0];; ++n) {
            field.form(n);
            char text[pellux::kLineNumberFieldSize];
            EXPECT_EQ(std::string(text, field.put(text)), pellux::lineNumberField(n)) << n;
            EXPECT_EQ(std::string(text, field.putDigits(text)), std::to_string(n)) << n;
            if (n == run[1]) break;
        }
    }
}
