// The shortest decimal form of a float32 against std::to_chars, which the
// native library has and the WebAssembly one lacks: both builds write the
// warnings' numbers through writeShortestFloat, so its text must be
// to_chars's byte for byte.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "core/shortest_float.h"
#include "core/warning_text.h"

namespace {

std::string shortest(float value) {
    char text[pellux::kShortestFloatSize];
    return {text, pellux::writeShortestFloat(text, value)};
}

std::string library(float value) {
    char text[64];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

TEST(ShortestFloat, KnownForms) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {3.5f, "3.5"},
        {0.1f, "0.1"},
        {-0.375f, "-0.375"},
        {1.0f / 3.0f, "0.33333334"},
        {1e-5f, "1e-05"},
        {0.0001f, "1e-04"},
        {0.001f, "0.001"},  // as long as 1e-03: fixed
        {1.5e15f, "1.5e+15"},
        {16777216.0f, "16777216"},
        {33561848.0f, "33561848"},  // exact digits: as long as 33561850
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-std::numeric_limits<float>::min(), "-1.1754944e-38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-0.0f, "-0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortest(c.value), c.text) << c.text;
        EXPECT_EQ(shortest(c.value), library(c.value)) << c.text;
    }
}

// Beside each power of two the gap below is half the one above, where the
// correctly rounded digits may not read back but a neighbour does; and a
// spread of bit patterns over the whole range.
TEST(ShortestFloat, EqualsToCharsAcrossTheRange) {
    auto check = [](std::uint32_t bits) {
        const float value = std::bit_cast<float>(bits);
        ASSERT_EQ(shortest(value), library(value)) << std::hex << bits;
    };
    for (std::uint32_t exponent = 0; exponent < 256; ++exponent)
        for (std::uint32_t sign : {0u, 0x80000000u})
            for (std::int32_t offset = -4; offset <= 4; ++offset)
                check(sign | ((exponent << 23) + static_cast<std::uint32_t>(offset)));
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 40009) check(static_cast<std::uint32_t>(bits));
}

TEST(ShortestFloat, WarningsWriteWholeValuesAsIntegers) {
    EXPECT_EQ(pellux::decimalText(255.0f), "255");
    EXPECT_EQ(pellux::decimalText(-1.0f), "-1");
    EXPECT_EQ(pellux::decimalText(3.5f), "3.5");
    EXPECT_EQ(pellux::decimalText(1e15f), "1e+15");
}

}  // namespace
