#pragma once
// The location counter of a pass, the one place it changes. A float, as
// the addresses are rounded from it: a counter pushed past 2^24 or to an
// infinity by DS and ORG stays there, as the listing shows.
#include <cstdint>

#include "core/numeric.h"

namespace pellux {

class LocationCounter {
public:
    // Read as the float it holds, wherever an address is taken from it.
    operator float() const { return value_; }
    float value() const { return value_; }

    // ORG, and the start of a pass.
    void set(float origin) { value_ = origin; }
    // The bytes of a statement.
    void advance(std::int32_t count) { value_ += static_cast<float>(count); }
    // DS: infinite sizes of opposite signs would give NaN, which counts as
    // 0; a NaN counter would set every later label apart from itself.
    void reserve(float size) { value_ = zeroIfNaN(value_ + size); }

private:
    float value_ = 0.0f;
};

}  // namespace pellux
