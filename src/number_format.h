#ifndef ROW_EXTREMES_NUMBER_FORMAT_H
#define ROW_EXTREMES_NUMBER_FORMAT_H

#include <cstddef>
#include <cstdint>

// Widest result: a sign, 39 integer digits of the float maximum, ".d".
constexpr std::size_t fixed1_max_length = 42;

// Writes what printf's "%*.1f" writes for the value widened to double and
// the width, with no terminating NUL, and returns its length. out needs room
// for fixed1_room(width) bytes, of which some beyond the text may be written.
std::size_t format_fixed1(char *out, float value, int width = 0);

// The parts of format_fixed1 for most values, apart, so that a caller can
// make the digits of many values before it writes any: each takes a long
// chain of multiplications, and without the stores between them many more
// overlap. For a value that fixed1_in_one_word accepts, with a width of at
// most 16, put_fixed1_digits(out, fixed1_digits(value), value, width) writes
// what format_fixed1 writes, with the same room. fixed1_digits takes any
// value, and gives digits of no use for the others.
bool fixed1_in_one_word(float value);
std::uint64_t fixed1_digits(float value);
std::size_t put_fixed1_digits(char *out, std::uint64_t digits, float value, int width);

constexpr std::size_t fixed1_room(int width)
{
    return (width > 0 ? static_cast<std::size_t>(width) : 0) + fixed1_max_length + 16;
}

// Writes the decimal digits of value and returns their count; out needs room
// for 10 bytes, of which some beyond the digits may be written.
std::size_t format_small_unsigned(char *out, std::uint32_t value);

// Writes the decimal digits of the value, '-' first when negative.
std::size_t format_int(char *out, long long value);

#endif
