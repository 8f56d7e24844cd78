#ifndef ROW_EXTREMES_DECIMAL_TO_FLOAT_H
#define ROW_EXTREMES_DECIMAL_TO_FLOAT_H

// The fast conversion: a decimal of at most 19 significant digits to its
// correctly rounded float, in a few operations, where that can be settled
// without the full conversion.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numbers/answer_grammar.h"
#include "numbers/word_bytes.h"

inline float with_sign(float magnitude, bool negative)
{
    // The sign goes in as a bit: a branch on it would mispredict half the time.
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    bits |= static_cast<std::uint32_t>(negative) << 31;
    std::memcpy(&magnitude, &bits, sizeof bits);
    return magnitude;
}

// The powers of ten a float's decimal answer can need with up to 19 digits,
// each the double nearest to it.
constexpr int least_power_of_ten = -64;
constexpr int greatest_power_of_ten = 38;
constexpr double double_powers_of_ten[] = {
    1e-64, 1e-63, 1e-62, 1e-61, 1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54, 1e-53, 1e-52, 1e-51,
    1e-50, 1e-49, 1e-48, 1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37,
    1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23,
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,
    1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25,
    1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38
};
static_assert(sizeof double_powers_of_ten / sizeof double_powers_of_ten[0] ==
                  greatest_power_of_ten - least_power_of_ten + 1,
              "one power for each exponent");

// Every integer up to 2^24, and the powers of ten up to 10^10, are floats.
constexpr std::uint64_t exact_float_integer = std::uint64_t{1} << 24;
constexpr long long exact_float_power = 10;
constexpr float float_powers_of_ten[exact_float_power + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The powers with either sign: a quotient by -10^k is the negated quotient
// by 10^k, -0 for 0 too, as rounding to nearest is symmetric, so the sign
// costs no step of its own.
template <typename power, std::size_t count>
struct signed_power_table {
    power powers[count][2];
};

template <typename power, std::size_t count>
constexpr signed_power_table<power, count> make_signed_power_table(const power (&powers)[count])
{
    signed_power_table<power, count> table{};
    for (std::size_t k = 0; k < count; ++k) {
        table.powers[k][0] = powers[k];
        table.powers[k][1] = -powers[k];
    }
    return table;
}

constexpr auto signed_float_powers_of_ten = make_signed_power_table(float_powers_of_ten);

// The powers that scale an exact decimal by the scale plus
// exact_float_power: a multiplier, the signed power or 1, then a divisor, 1
// or the power, of which one is exact, so the value is rounded once and no
// branch waits on the scale's sign, which comes mixed. A table apart from
// the signed powers, each indexed as its loop has the scale: one table for
// both took 1.8 (g6) or 2 (fixed, integers) more instructions per element.
struct scaling_power_table {
    float up[2 * exact_float_power + 1][2];
    float down[2 * exact_float_power + 1];
};

constexpr scaling_power_table make_scaling_power_table()
{
    scaling_power_table table{};
    for (int scale = -exact_float_power; scale <= exact_float_power; ++scale) {
        float up = scale > 0 ? float_powers_of_ten[scale] : 1.0f;
        table.up[scale + exact_float_power][0] = up;
        table.up[scale + exact_float_power][1] = -up;
        table.down[scale + exact_float_power] = scale < 0 ? float_powers_of_ten[-scale] : 1.0f;
    }
    return table;
}

constexpr scaling_power_table scaling_powers_of_ten = make_scaling_power_table();

// significand * 10^scale, significand at most exact_float_integer and scale
// at most exact_float_power either way: both are exact floats, so their
// product or quotient, rounded once, is the correctly rounded value.
ROW_EXTREMES_ALWAYS_INLINE float exact_decimal_to_float(std::uint32_t significand, int scale, bool negative)
{
    float exact = static_cast<float>(static_cast<std::int32_t>(significand));
    std::size_t at = static_cast<std::size_t>(scale + exact_float_power);
    return exact * scaling_powers_of_ten.up[at][static_cast<unsigned>(negative)] / scaling_powers_of_ten.down[at];
}

// The same for a scale of -fraction, fraction 0 to exact_float_power: one
// division, by -1 or 1 where there is no fraction.
ROW_EXTREMES_ALWAYS_INLINE float exact_decimal_fraction_to_float(std::uint32_t significand, int fraction,
                                                                 bool negative)
{
    float exact = static_cast<float>(static_cast<std::int32_t>(significand));
    return exact / signed_float_powers_of_ten.powers[static_cast<unsigned>(fraction)][negative];
}

// The same for the powers of the double path.
constexpr auto signed_double_powers_of_ten = make_signed_power_table(double_powers_of_ten);

// The significands of 19 digits, as %.18e writes them: about one in twelve
// of those lies above 2^63, where the conversion of an unsigned integer
// branches on its top bit, and mispredicts. Each is halved instead, its low
// bit kept as a sticky bit, converted as a signed integer and doubled: from
// 10^18 on, above 2^59, the halved value has more bits than a double by
// far, so that low bit decides only whether a rounding is a tie, as the
// bit it stands for does, and the double is the same. A branch on 10^18 goes
// the same way answer after answer of either length. The walks of %.18e
// took 10 to 13% less time (walk_time, 12 ABBA rounds), for 5.5 more
// instructions an element; the other shapes as much time as before to
// 1.5%, for 2 more an answer on the double path, the branch's.
constexpr std::uint64_t halved_significands = 1000000000000000000u;

ROW_EXTREMES_ALWAYS_INLINE double significand_to_double(std::uint64_t significand)
{
    if (significand < halved_significands)
        return static_cast<double>(static_cast<std::int64_t>(significand));
    std::int64_t halved = static_cast<std::int64_t>((significand >> 1) | (significand & 1));
    return static_cast<double>(halved) * 2;
}

// The bits of a double below a float's last bit, where the double lies in
// the range of normal floats.
constexpr int bits_below_float = 52 - 23;
// How far, in units of its last bit, the double may lie from the exact
// value: the significand, the power of ten and their product are each
// rounded once, so at most about 3; the margin is generous.
constexpr std::uint64_t double_error_margin = 16;

// The double nearest to significand * 10^scale, negated where negative,
// through the nearest double of the power, and whether it lies far enough
// from a halfway point between two floats to round to the float the exact
// value rounds to; the bits below the float's are the same either way.
ROW_EXTREMES_ALWAYS_INLINE bool double_far_from_halfway(std::uint64_t significand, long long scale, bool negative,
                                                        double &d)
{
    d = significand_to_double(significand) *
        signed_double_powers_of_ten.powers[scale - least_power_of_ten][static_cast<unsigned>(negative)];
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    std::uint64_t below = bits & ((std::uint64_t{1} << bits_below_float) - 1);
    std::uint64_t half = std::uint64_t{1} << (bits_below_float - 1);
    return below - (half - double_error_margin) > 2 * double_error_margin;
}

// The scales at which any significand of at most 19 digits, 0 included,
// gives a double whose float is normal and finite: from 1e-37, above the
// least normal float, to below 1e38, short of the last binade, where a
// float could round up to infinity. Most answers lie here, and need no
// look at the binade.
constexpr long long least_normal_scale = -37;
constexpr long long greatest_normal_scale = 38 - significand_digits;
static_assert(least_normal_scale >= least_power_of_ten && greatest_normal_scale <= greatest_power_of_ten,
              "the powers of the normal scales are in the table");

// The value of a decimal that is not truncated, correctly rounded to a
// float, as the C library would give it; false where that takes more than
// this shortcut can settle. A double near enough to the exact value rounds
// to the same float, unless the exact value is that near a halfway point
// between two floats: that case, and results beyond the normal floats, are
// left to the full conversion.
ROW_EXTREMES_ALWAYS_INLINE bool decimal_to_float(const answer_parts &parts, float &value)
{
    long long scale = parts.exponent - parts.fraction;
    if (parts.significand <= exact_float_integer &&
        static_cast<unsigned long long>(scale + exact_float_power) <= 2 * exact_float_power) {
        value = exact_decimal_to_float(static_cast<std::uint32_t>(parts.significand), static_cast<int>(scale),
                                       parts.negative);
        return true;
    }
    double d;
    if (static_cast<unsigned long long>(scale - least_normal_scale) <=
        static_cast<unsigned long long>(greatest_normal_scale - least_normal_scale)) {
        // A zero significand gives 0, which is far from any halfway point.
        if (!double_far_from_halfway(parts.significand, scale, parts.negative, d))
            return false;
        value = static_cast<float>(d);
        return true;
    }
    if (parts.significand == 0) {
        value = with_sign(0.0f, parts.negative);
        return true;
    }
    if (static_cast<unsigned long long>(scale - least_power_of_ten) >
        static_cast<unsigned long long>(greatest_power_of_ten - least_power_of_ten))
        return false;
    if (!double_far_from_halfway(parts.significand, scale, parts.negative, d))
        return false;
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // The biased exponents of the normal floats but the last binade, where
    // the float could round up to infinity.
    std::uint64_t binade = ((bits >> 52) & 0x7ff) - (1023 - 126);
    if (binade >= 126 + 127)
        return false;
    value = static_cast<float>(d);
    return true;
}

#endif
