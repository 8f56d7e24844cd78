#ifndef ROW_EXTREMES_NUMBER_FORMAT_H
#define ROW_EXTREMES_NUMBER_FORMAT_H

#include <cstddef>

// Widest result: a sign, 39 integer digits of the float maximum, ".d".
constexpr std::size_t fixed1_max_length = 42;

// Writes what printf's "%.1f" writes for the value widened to double, with
// no padding and no terminating NUL, and returns its length.
std::size_t format_fixed1(char *out, float value);

// Writes the decimal digits of the value, '-' first when negative.
std::size_t format_int(char *out, long long value);

#endif
