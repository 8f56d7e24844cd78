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

constexpr std::size_t fixed1_room(int width)
{
    return (width > 0 ? static_cast<std::size_t>(width) : 0) + fixed1_max_length + 16;
}

// Writes each value as format_fixed1 does with the width, each followed by a
// space, and returns the end. out needs room for count fields of
// fixed1_field_room(width) bytes.
char *format_fixed1_fields(char *out, const float *values, std::size_t count, int width);
// The same without the lanes of a wide vector, as machines without them
// take it: on x86-64, with SSE2 alone.
char *format_fixed1_fields_without_lanes(char *out, const float *values, std::size_t count, int width);
// The same without vector instructions: the plain twin, which machines
// without SSE2 take, reached by the tests everywhere.
char *format_fixed1_fields_plain(char *out, const float *values, std::size_t count, int width);

constexpr std::size_t fixed1_field_room(int width)
{
    return fixed1_room(width) + 1;
}

// Writes the decimal digits of the value, '-' first when negative.
std::size_t format_int(char *out, long long value);

#endif
