#include "numbers/number_output.h"

#include <cassert>

#include "numbers/number_format.h"

namespace {

// The sign and the 19 digits of the widest integer, with room to spare.
constexpr std::size_t int_room = 32;
static_assert(int_room <= text_output::minimum_capacity, "an integer fits any output buffer");
static_assert(fixed1_field_room(6) <= text_output::minimum_capacity,
              "an echo field fits any output buffer, or the echo could not go on");

} // namespace

void put_int(text_output &out, long long value)
{
    char *at = out.reserve(int_room).begin;
    out.commit(at + format_int(at, value));
}

void put_fixed1(text_output &out, float value, int width)
{
    assert(fixed1_room(width) <= out.capacity() && "the field fits the buffer");
    char *at = out.reserve(fixed1_room(width)).begin;
    out.commit(at + format_fixed1(at, value, width));
}

void put_fixed1_fields(text_output &out, const float *values, std::size_t count, int width)
{
    // Enough for the formatter to work on many values at once, and never
    // more than the output buffer holds.
    const std::size_t room = fixed1_field_room(width);
    assert(room <= out.capacity() && "a field fits the buffer");
    const std::size_t most = out.capacity() / room < 256 ? out.capacity() / room : 256;
    for (std::size_t first = 0; first < count; first += most) {
        std::size_t in_batch = count - first < most ? count - first : most;
        char *at = out.reserve(in_batch * room).begin;
        out.commit(format_fixed1_fields(at, values + first, in_batch, width));
    }
}
