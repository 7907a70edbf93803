#pragma once
// A float32 in the shortest decimal form that reads back to it, written as
// std::to_chars(first, last, value) writes it (plain, neither fixed nor
// scientific asked: the shorter of the two, fixed on a tie). Made from
// printf's correctly rounded digits so that every C++ library gives the
// same text, also one without a float to_chars (the WebAssembly build).
#include <cstddef>

namespace pellux {

// Enough for any float: "-1.17549435e-38" and "-nan".
inline constexpr std::size_t kShortestFloatSize = 24;

// Writes into out, which holds kShortestFloatSize characters; returns the
// end of the text (no terminating NUL).
char* writeShortestFloat(char* out, float value);

}  // namespace pellux
