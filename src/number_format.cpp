/*
 * Turns integers and floats into decimal text with integer arithmetic only, so a float is rounded
 * once at most, to its tenth. The float's bits are split into a mantissa and a power of two, and
 * the exponent picks the path: whole values are shifted into 64 bits or spread over limbs, the
 * others are scaled to tenths. The text gets no terminating NUL, so a caller goes by the returned
 * length.
 */
#include "number_format.h"

#include <cstdint>
#include <cstring>

namespace {

std::size_t write_unsigned(char *out, std::uint64_t value)
{
    // 2^64 - 1 has 20 digits. The loop tests at its end, so that 0 still gives one digit.
    char digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

// A float of 2^40 or more is an integer below 2^128: four 32-bit limbs,
// least significant first, turned into decimal nine digits at a time.
std::size_t write_wide_integer(char *out, std::uint32_t mantissa, int shift)
{
    // shift is at most 104, so the last store below reaches limbs[4].
    std::uint32_t limbs[5] = {};
    std::uint64_t wide = static_cast<std::uint64_t>(mantissa) << (shift % 32);
    limbs[shift / 32] = static_cast<std::uint32_t>(wide);
    limbs[shift / 32 + 1] = static_cast<std::uint32_t>(wide >> 32);

    std::uint32_t groups[6];
    std::size_t group_count = 0;
    int top = 4;
    while (top >= 0) {
        std::uint64_t remainder = 0;
        // The remainder stays below 10^9, so each quotient fits its limb again.
        for (int i = top; i >= 0; --i) {
            std::uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(current / 1000000000u);
            remainder = current % 1000000000u;
        }
        groups[group_count++] = static_cast<std::uint32_t>(remainder);
        while (top >= 0 && limbs[top] == 0)
            --top;
    }
    // Only the top group goes without leading zeros: groups 5 and 1 give "1000000005".
    std::size_t length = write_unsigned(out, groups[group_count - 1]);
    for (std::size_t g = group_count - 1; g-- > 0;) {
        char nine[9];
        std::uint32_t value = groups[g];
        for (int i = 8; i >= 0; --i) {
            nine[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        std::memcpy(out + length, nine, 9);
        length += 9;
    }
    return length;
}

} // namespace

std::size_t format_int(char *out, long long value)
{
    if (value < 0) {
        *out = '-';
        // Negated as unsigned, since the least long long has no positive counterpart.
        return 1 + write_unsigned(out + 1, 0 - static_cast<std::uint64_t>(value));
    }
    return write_unsigned(out, static_cast<std::uint64_t>(value));
}

std::size_t format_fixed1(char *out, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::size_t length = 0;
    // The sign bit also catches -0.0, which a comparison with zero would miss.
    if (bits >> 31)
        out[length++] = '-';
    std::uint32_t exponent_bits = (bits >> 23) & 0xff;
    std::uint32_t fraction = bits & 0x7fffff;
    if (exponent_bits == 0xff) {
        std::memcpy(out + length, fraction ? "nan" : "inf", 3);
        return length + 3;
    }
    // value = mantissa * 2^exponent exactly.
    std::uint32_t mantissa = exponent_bits ? fraction | 0x800000 : fraction;
    // Subnormals have no implicit bit and share the exponent of the smallest normals, 1 - 150.
    int exponent = exponent_bits ? static_cast<int>(exponent_bits) - 150 : -149;

    if (exponent >= 0) {
        if (exponent >= 40)
            length += write_wide_integer(out + length, mantissa, exponent);
        else
            length += write_unsigned(out + length, static_cast<std::uint64_t>(mantissa) << exponent);
        std::memcpy(out + length, ".0", 2);
        return length + 2;
    }
    // Round half to even on the exact binary value, as printf does.
    std::uint64_t scaled = static_cast<std::uint64_t>(mantissa) * 10;
    int shift = -exponent;
    std::uint64_t tenths = 0;
    // Beyond 40 bits, scaled (below 2^28) is far below half and rounds to zero.
    if (shift < 40) {
        // 0.25 gives 2.5 tenths, a tie that stays at the even 2; 0.75 gives 7.5 and goes up to 8.
        tenths = scaled >> shift;
        std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
        std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (remainder > half || (remainder == half && (tenths & 1)))
            ++tenths;
    }
    length += write_unsigned(out + length, tenths / 10);
    out[length++] = '.';
    out[length++] = static_cast<char>('0' + tenths % 10);
    return length;
}
