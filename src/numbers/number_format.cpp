#include "numbers/number_format.h"

#include "numbers/word_bytes.h"
#include "single_precision.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The four decimal digits of each value below 10^4 as byte values 0 to 9,
// the most significant in the lowest byte: 40 KB, made by the compiler.
struct four_digit_table {
    std::uint32_t digits[10000];
};

constexpr four_digit_table make_four_digit_table()
{
    four_digit_table table{};
    for (std::uint32_t value = 0; value < 10000; ++value)
        table.digits[value] = value / 1000 | (value / 100 % 10) << 8 | (value / 10 % 10) << 16 | (value % 10) << 24;
    return table;
}

constexpr four_digit_table four_digits = make_four_digit_table();

// The eight decimal digits of a value below 10^8 as byte values 0 to 9, the
// most significant in the lowest byte, so that store_word writes them in
// reading order: two loads from the table. No branch depends on the value:
// the digit counts of the numbers written vary, and branches on them would
// mispredict.
ROW_EXTREMES_ALWAYS_INLINE std::uint64_t eight_digits(std::uint32_t value)
{
    std::uint32_t high = value / 10000;
    return four_digits.digits[high] | std::uint64_t{four_digits.digits[value - high * 10000]} << 32;
}

// The digits of value, ending just before end; returns where they start.
// Eight digits at a time, each a word stored whole: the 7 bytes before the
// start may be written too.
char *write_unsigned_backward(char *end, std::uint64_t value)
{
    while (value >= 100000000) {
        std::uint64_t high = value / 100000000;
        end -= 8;
        store_word(end, eight_digits(static_cast<std::uint32_t>(value - high * 100000000)) + every_byte('0'));
        value = high;
    }
    std::uint64_t digits = eight_digits(static_cast<std::uint32_t>(value));
    int zeros = digits ? lowest_set_byte(digits) : 7;
    store_word(end - 8, digits + every_byte('0'));
    return end - (8 - zeros);
}

// Room that write_unsigned_backward may write before the digits.
constexpr std::size_t backward_slack = 8;

// A float of 2^40 or more is an integer below 2^128: 32-bit limbs, least
// significant first, with a fifth for the shifted mantissa's top bits,
// divided by 10^8 in turn for eight digits at a time.
char *write_wide_integer_backward(char *end, std::uint32_t mantissa, int shift)
{
    std::uint32_t limbs[5] = {};
    std::uint64_t wide = static_cast<std::uint64_t>(mantissa) << (shift % 32);
    limbs[shift / 32] = static_cast<std::uint32_t>(wide);
    limbs[shift / 32 + 1] = static_cast<std::uint32_t>(wide >> 32);
    int top = 4;
    while (top >= 0 && limbs[top] == 0)
        --top;
    for (;;) {
        std::uint64_t remainder = 0;
        for (int i = top; i >= 0; --i) {
            std::uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(current / 100000000u);
            remainder = current % 100000000u;
        }
        while (top >= 0 && limbs[top] == 0)
            --top;
        if (top < 0)
            return write_unsigned_backward(end, remainder);
        end -= 8;
        store_word(end, eight_digits(static_cast<std::uint32_t>(remainder)) + every_byte('0'));
    }
}

// |value| * 10 rounded to an integer, for a finite value below 2^23. Ten
// times such a float is exact in double, and adding 2^52 rounds it half to
// even, as printf rounds the exact binary value; subtracting 2^52 is exact.
std::uint64_t tenths_of_small(float value)
{
    const double two_52 = 4503599627370496.0;
    double scaled = std::fabs(static_cast<double>(value)) * 10.0;
    // The sum lies in [2^52, 2^53): its fraction bits are the integer.
    double rounded = scaled + two_52;
    std::uint64_t bits;
    std::memcpy(&bits, &rounded, sizeof bits);
    return bits & ((std::uint64_t{1} << 52) - 1);
}

// printf's "%.1f" of the value widened to double, ending just before end;
// returns where the text starts.
char *format_fixed1_backward(char *end, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bool negative = bits >> 31;
    std::uint32_t exponent_bits = (bits >> 23) & 0xff;
    std::uint32_t fraction = bits & 0x7fffff;
    char *start;
    if (exponent_bits == 0xff) {
        start = end - 3;
        std::memcpy(start, fraction ? "nan" : "inf", 3);
    } else {
        // value = mantissa * 2^exponent exactly.
        std::uint32_t mantissa = exponent_bits ? fraction | 0x800000 : fraction;
        int exponent = exponent_bits ? static_cast<int>(exponent_bits) - 150 : -149;
        if (exponent >= 0) {
            end -= 2;
            std::memcpy(end, ".0", 2);
            start = exponent >= 40 ? write_wide_integer_backward(end, mantissa, exponent)
                                   : write_unsigned_backward(end, static_cast<std::uint64_t>(mantissa) << exponent);
        } else {
            std::uint64_t tenths = tenths_of_small(value);
            end[-1] = static_cast<char>('0' + tenths % 10);
            end[-2] = '.';
            start = write_unsigned_backward(end - 2, tenths / 10);
        }
    }
    if (negative)
        *--start = '-';
    return start;
}

} // namespace

namespace {

// Below 2^23, the usual case, the text has at most 10 characters and is
// written straight into place with fixed-size stores, over a block of
// spaces: the digits "whole.tenth" come from one word of eight digits.
bool fixed1_in_one_word(float value, int width)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return ((bits >> 23) & 0xff) < 150 && width <= 16;
}

// The digits of a value that fixed1_in_one_word accepts; of no use for the
// others, but made for any value without a branch, and reading only within
// the table.
std::uint64_t fixed1_digits(float value)
{
    std::uint64_t tenths = tenths_of_small(value);
    return eight_digits(tenths < 100000000 ? static_cast<std::uint32_t>(tenths) : 0);
}

inline std::size_t put_fixed1_digits(char *out, std::uint64_t digits, float value, int width)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
    // At least one digit stands before the point: the bit set in byte 6
    // caps the count of leading zeros there, and spares a branch for 0.
    int zeros = lowest_set_byte(digits | (std::uint64_t{1} << 48));
    std::size_t whole = static_cast<std::size_t>(7 - zeros);
    std::size_t negative = bits >> 31;
    std::size_t length = negative + whole + 2;
    std::size_t field = length < wanted ? wanted : length;
    std::memcpy(out, "                ", 16);
    // The sign's place holds the first digit when there is no sign: the
    // digits, stored after it, cover it then. No branch on the sign.
    out[field - length] = " -"[negative];
    store_word(out + field - 2 - whole, (digits + every_byte('0')) >> (8 * zeros));
    out[field - 2] = '.';
    // The tenth is the last of the eight digits.
    out[field - 1] = static_cast<char>('0' + (digits >> 56));
    return field;
}

std::size_t put_fixed1_in_full(char *out, float value, int width)
{
    std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
    char text[backward_slack + fixed1_max_length];
    char *end = text + sizeof text;
    char *start = format_fixed1_backward(end, value);
    std::size_t length = static_cast<std::size_t>(end - start);
    std::size_t pad = length < wanted ? wanted - length : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, start, length);
    return pad + length;
}

// The one choice between the two ways, for a value whose digits may have
// been made before.
inline std::size_t fixed1_at(char *out, std::uint64_t digits, float value, int width)
{
    return fixed1_in_one_word(value, width) ? put_fixed1_digits(out, digits, value, width)
                                            : put_fixed1_in_full(out, value, width);
}

} // namespace

std::size_t format_fixed1(char *out, float value, int width)
{
    return fixed1_at(out, fixed1_digits(value), value, width);
}

namespace {

// The echo's field, "%6.1f ", of a value below 1000 in magnitude, found by
// its tenths: its six characters and the space, as one word, first byte
// lowest. The eighth byte, which the next field covers, says where a minus
// sign goes: the space just before the digits. 80 KB, made by the compiler.
constexpr int small_field_width = 6;
constexpr std::uint32_t small_field_tenths = 10000;

struct small_field_table {
    std::uint64_t fields[small_field_tenths];
};

constexpr small_field_table make_small_field_table()
{
    small_field_table table{};
    for (std::uint32_t tenths = 0; tenths < small_field_tenths; ++tenths) {
        char text[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', 0};
        std::uint32_t whole = tenths / 10;
        int at = small_field_width - 1;
        text[at--] = static_cast<char>('0' + tenths % 10);
        text[at--] = '.';
        do {
            text[at--] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole);
        text[7] = static_cast<char>(at);
        std::uint64_t word = 0;
        for (int k = 0; k < 8; ++k)
            word |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
        table.fields[tenths] = word;
    }
    return table;
}

constexpr small_field_table small_fields = make_small_field_table();

// The bits of 1000.0f: a magnitude below it has its tenths in the table, or
// 10000 when it rounds up to 1000.0.
constexpr std::uint32_t thousand_bits = 0x447a0000;

// Writes the field of a value whose tenths the table holds, as one word.
inline void put_small_field(char *out, std::uint32_t tenths, std::uint32_t negative)
{
    std::uint64_t field = small_fields.fields[tenths];
    field += std::uint64_t{negative} * (std::uint64_t{'-' - ' '} << (8 * (field >> 56)));
    store_word(out, field);
}

} // namespace

char *format_fixed1_fields(char *out, const float *values, std::size_t count, int width)
{
    // The tenths of many values are made before any is written: each takes
    // a chain of conversions, and without the stores between them many more
    // overlap.
    constexpr std::size_t batch = 64;
    std::uint64_t tenths[batch];
    for (std::size_t first = 0; first < count; first += batch) {
        std::size_t in_batch = count - first < batch ? count - first : batch;
        const float *batch_values = values + first;
        for (std::size_t k = 0; k < in_batch; ++k)
            tenths[k] = tenths_of_small(batch_values[k]);
        for (std::size_t k = 0; k < in_batch; ++k) {
            float value = batch_values[k];
            std::uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            if (width == small_field_width && (bits & 0x7fffffff) < thousand_bits && tenths[k] < small_field_tenths) {
                put_small_field(out, static_cast<std::uint32_t>(tenths[k]), bits >> 31);
                out += small_field_width + 1;
                continue;
            }
            std::uint64_t digits = eight_digits(tenths[k] < 100000000 ? static_cast<std::uint32_t>(tenths[k]) : 0);
            out += fixed1_at(out, digits, value, width);
            *out++ = ' ';
        }
    }
    return out;
}

std::size_t format_int(char *out, long long value)
{
    char text[backward_slack + 20];
    char *end = text + sizeof text;
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char *start = write_unsigned_backward(end, magnitude);
    if (value < 0)
        *--start = '-';
    std::size_t length = static_cast<std::size_t>(end - start);
    std::memcpy(out, start, length);
    return length;
}
