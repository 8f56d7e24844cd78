/*
 * Compares the batch and single number writers byte for byte with what snprintf gives for the same
 * values, through output buffers from one byte up.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/number_output.h"
#include "string_streams.h"

namespace {

std::string printf_fields(const std::vector<float> &values, int width)
{
    std::string text;
    for (float value : values) {
        // A float takes at most 42 bytes here: sign, 39 digits, point and one decimal. With the
        // space and terminator, 64 is enough for widths up to 62.
        char field[64];
        std::snprintf(field, sizeof field, "%*.1f ", width, static_cast<double>(value));
        text += field;
    }
    return text;
}

// The widest fields there are, through output buffers of many sizes: the
// room reserved for a batch must hold every field of it.
TEST(put_fixed1_fields, the_widest_fields_fit_every_buffer)
{
    const std::vector<float> widest(200, -3e38f);
    // The 200 fields of 43 bytes make 8600, which only the last capacity can hold at once.
    for (std::size_t capacity : {1u, 256u, 300u, 1000u, 4096u, 1u << 16}) {
        string_streams s("", 1, 1, capacity);
        put_fixed1_fields(s.io.out, widest.data(), widest.size(), 6);
        EXPECT_EQ(s.text(), printf_fields(widest, 6)) << "capacity " << capacity;
    }
}

TEST(put_int_and_put_fixed1, write_as_printf_through_a_small_buffer)
{
    string_streams s("", 1, 1, 64);
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        s.io.out.put_text("field ");
        put_int(s.io.out, -i);
        // Quarters are exact in a float, so each odd i is a tie at one decimal: 0.25 gives 0.2 and
        // 0.75 gives 0.8 where printf rounds ties to even.
        put_fixed1(s.io.out, static_cast<float>(i) / 4, 9);
        s.io.out.put_char('\n');
        char line[64];
        std::snprintf(line, sizeof line, "field %d%9.1f\n", -i, static_cast<double>(static_cast<float>(i) / 4));
        expected += line;
    }
    EXPECT_EQ(s.text(), expected);
}

} // namespace
