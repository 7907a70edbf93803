#include "core/shortest_float.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace pellux {

namespace {

// value = digits x 10^(exponent - count + 1), the
// first digit not 0.
struct Decimal {
    char digits[12] = {};
    int count = 0;
    int exponent = 0;
};

// The p significant digits of value (positive, finite), correctly rounded.
// Digits and exponent are read around whatever the locale's point is.
Decimal rounded(float value, int precision) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
    Decimal decimal;
    const char* at = text;
    for (; *at != 'e'; ++at)
        if (*at >= '0' && *at <= '9') decimal.digits[decimal.count++] = *at;
    decimal.exponent = std::atoi(at + 1);
    return decimal;
}

// The same number with its last digit one up or down; false when that
// changes the count of digits.
bool stepped(Decimal& decimal, int step) {
    int at = decimal.count - 1;
    while (at >= 0) {
        char& digit = decimal.digits[at];
        if (step > 0 && digit == '9') {
            digit = '0';
        } else if (step < 0 && digit == '0') {
            digit = '9';
        } else {
            digit = static_cast<char>(digit + step);
            break;
        }
        --at;
    }
    return at >= 0 && decimal.digits[0] != '0';
}

// Written without a point ("123e-5"), so strtof's locale does not matter.
bool readsBack(const Decimal& decimal, float value) {
    char text[40];
    std::memcpy(text, decimal.digits, static_cast<std::size_t>(decimal.count));
    std::snprintf(text + decimal.count, sizeof text - static_cast<std::size_t>(decimal.count), "e%d",
                  decimal.exponent - decimal.count + 1);
    return std::strtof(text, nullptr) == value;
}

// The fewest digits that read back; of those the closest to value, which
// the correctly rounded ones are unless they fall just outside the values
// that read back (beside a power of two, where the gap below is half the
// one above): then the neighbour on the other side.
Decimal shortest(float value) {
    for (int precision = 1;; ++precision) {
        const Decimal nearest = rounded(value, precision);
        if (readsBack(nearest, value) || precision == 9) return nearest;
        for (const int step : {1, -1}) {
            Decimal neighbour = nearest;
            if (stepped(neighbour, step) && readsBack(neighbour, value)) return neighbour;
        }
    }
}

char* written(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

}  // namespace

char* writeShortestFloat(char* out, float value) {
    if (std::signbit(value)) *out++ = '-';
    if (std::isnan(value)) return written(out, "nan", 3);
    if (std::isinf(value)) return written(out, "inf", 3);
    if (value == 0.0f) return written(out, "0", 1);
    const Decimal decimal = shortest(std::fabs(value));
    const int count = decimal.count;
    const int exponent = decimal.exponent;

    // Fixed: the digits with the point where the exponent puts it.
    char fixed[64];
    char* end = fixed;
    if (exponent >= count - 1) {
        // A whole number: its exact digits, as long as the shortest ones
        // with zeros after them.
        end += std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(std::fabs(value)));
    } else if (exponent >= 0) {
        end = written(end, decimal.digits, static_cast<std::size_t>(exponent + 1));
        *end++ = '.';
        end = written(end, decimal.digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
    } else {
        end = written(end, "0.", 2);
        for (int zero = exponent + 1; zero < 0; ++zero) *end++ = '0';
        end = written(end, decimal.digits, static_cast<std::size_t>(count));
    }
    const auto fixedLength = static_cast<std::size_t>(end - fixed);

    // Scientific: d.ddde+XX, at least two digits of exponent.
    char scientific[32];
    end = scientific;
    *end++ = decimal.digits[0];
    if (count > 1) {
        *end++ = '.';
        end = written(end, decimal.digits + 1, static_cast<std::size_t>(count - 1));
    }
    end += std::snprintf(end, sizeof scientific - static_cast<std::size_t>(end - scientific), "e%c%02d",
                         exponent < 0 ? '-' : '+', std::abs(exponent));
    const auto scientificLength = static_cast<std::size_t>(end - scientific);

    return fixedLength <= scientificLength ? written(out, fixed, fixedLength)
                                           : written(out, scientific, scientificLength);
}

}  // namespace pellux
