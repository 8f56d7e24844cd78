#ifndef ROW_EXTREMES_NUMBER_SCAN_H
#define ROW_EXTREMES_NUMBER_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text_streams.h"
#include "word_bytes.h"

enum class scan_status {
    ok,
    not_a_number,
    ended,
    read_failed,
};

// The first bytes of the text the scan took, kept for the error message.
constexpr std::size_t answer_text_capacity = 40;

struct answer_text {
    char bytes[answer_text_capacity];
    std::size_t length;
    bool cut;
};

struct int_answer {
    scan_status status;
    long long value;
    // The value did not fit, and holds its sign and a magnitude of 2^40.
    bool too_large;
    answer_text text;
};

struct float_answer {
    scan_status status;
    float value;
    answer_text text;
};

// Both skip leading white space and leave the first byte that cannot
// continue the number unread. A text that only starts a number ("0x", "1e",
// a lone sign) is not a number.
int_answer scan_int(text_input &in);
float_answer scan_float_in_full(text_input &in);

namespace scan_detail {

// The white space that scanf skips before a number: space, \t \n \v \f \r,
// one bit each of a mask, so that the test is one shift.
inline bool is_space(int c)
{
    constexpr std::uint64_t spaces = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                     (std::uint64_t{1} << '\n') | (std::uint64_t{1} << '\v') |
                                     (std::uint64_t{1} << '\f') | (std::uint64_t{1} << '\r');
    return static_cast<unsigned>(c) <= ' ' && ((spaces >> c) & 1);
}

inline bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

inline float with_sign(float magnitude, bool negative)
{
    // The sign goes in as a bit: a branch on it would mispredict half the time.
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    bits |= static_cast<std::uint32_t>(negative) << 31;
    std::memcpy(&magnitude, &bits, sizeof bits);
    return magnitude;
}

// A decimal answer as the fast path takes it: significand * 10^exponent.
struct decimal_parts {
    std::uint64_t significand;
    int exponent;
    bool negative;
};

// Nineteen digits always fit 64 bits; more go to the full scan.
constexpr int significand_digits = 19;
// A longer exponent is left to the full scan, which saturates it.
constexpr int exponent_digits = 4;

constexpr std::uint64_t powers_of_ten_u64[significand_digits + 1] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

// The digits at p, up to 8 of them, as a number, in one word: no branch
// depends on how many there are (they vary from answer to answer, and such
// branches mispredict). Needs 8 readable bytes at p.
inline int take_digits_in_word(const char *p, std::uint64_t &value)
{
    // Digits become the bytes below 10.
    std::uint64_t values = load_word(p) ^ every_byte('0');
    std::uint64_t stops = bytes_from_ten(values);
    int count = stops ? lowest_set_byte(stops) : 8;
    if (count == 0)
        return 0;
    value = combine_digits(values, count);
    return count;
}

// An answer whose sign, digits and point, at most one, end inside the nine
// bytes at p, as most answers do: taken in one step, where two runs of
// digits take two. The word is loaded after the sign, at an address chosen
// without a branch (signs come mixed, and a branch on them would
// mispredict). Needs 9 readable bytes at p; false, taking nothing, for
// anything else, hexadecimal included.
ROW_EXTREMES_ALWAYS_INLINE bool take_mantissa_in_word(const char *&p, decimal_parts &parts, int &count, int &fraction)
{
    unsigned char lead = static_cast<unsigned char>(*p);
    parts.negative = lead == '-';
    std::size_t sign = parts.negative || lead == '+';
    std::uint64_t word = load_word(p + sign);
    if (((word & 0xffff) | 0x2000) == ('0' | ('x' << 8)))
        return false;
    // Digits become the bytes below 10, and the point '.' ^ '0'.
    std::uint64_t values = word ^ every_byte('0');
    std::uint64_t points = zero_bytes(values ^ every_byte('.' ^ '0'));
    std::uint64_t stops = bytes_from_ten(values) & ~points;
    if (stops == 0)
        return false;
    // At most 7, as a stop lies inside the word: every shift below is
    // less than 64.
    int length = lowest_set_byte(stops);
    points &= (std::uint64_t{1} << (8 * length)) - 1;
    if (points & (points - 1))
        return false;
    // With no point, the point is taken to stand at the stop; no branch, as
    // answers with and without a point come mixed.
    int point = lowest_set_byte(points | (std::uint64_t{1} << (8 * length)));
    count = length - (points != 0);
    if (count == 0)
        return false;
    // The digits close up over the point.
    std::uint64_t before_point = (std::uint64_t{1} << (8 * point)) - 1;
    std::uint64_t digits = combine_digits((values & before_point) | ((values >> 8) & ~before_point), count);
    parts.significand = digits;
    // With no point, point is length and count too.
    fraction = count - point;
    p += sign + length;
    return true;
}

// Adds the run of digits at p to the significand and moves p past it.
// false when the significand would take more than 19 digits.
inline bool take_digit_run(const char *&p, const char *end, std::uint64_t &significand, int &count)
{
    while (end - p >= 8) {
        std::uint64_t run;
        int n = take_digits_in_word(p, run);
        if (n == 0)
            return true;
        if (significand >= powers_of_ten_u64[significand_digits - n])
            return false;
        significand = significand * powers_of_ten_u64[n] + run;
        p += n;
        count += n;
        if (n < 8)
            return true;
    }
    for (; p < end && is_digit(static_cast<unsigned char>(*p)); ++p, ++count) {
        if (significand >= powers_of_ten_u64[significand_digits - 1])
            return false;
        significand = significand * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    return true;
}

// The one place that says which answers the fast path takes: an optional
// sign, digits with an optional point, an optional exponent, with the byte
// after them in the buffer, so that the answer cannot go on in the next
// block. Whatever else it meets is left untouched for the full scan, which
// knows every rule: hexadecimal, inf and nan, more digits than fit, an
// exponent that only starts ("1e", "1e+"). A second point ends the answer
// here as it does there.
// p moves past the answer when it is taken.
ROW_EXTREMES_ALWAYS_INLINE bool take_decimal(const char *&p, const char *end, decimal_parts &parts)
{
    const char *q = p;
    int count, fraction;
    if (!(end - q >= 9 && take_mantissa_in_word(q, parts, count, fraction))) {
        parts.negative = *q == '-';
        q += *q == '-' || *q == '+';
        if (end - q >= 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))
            return false;
        parts.significand = 0;
        count = fraction = 0;
        if (!take_digit_run(q, end, parts.significand, count) || q == end)
            return false;
        if (*q == '.') {
            ++q;
            if (!take_digit_run(q, end, parts.significand, fraction) || q == end)
                return false;
            count += fraction;
        }
        if (count == 0)
            return false;
    }
    int exponent = 0;
    if ((*q | 0x20) == 'e') {
        ++q;
        bool negative_exponent = q < end && *q == '-';
        q += q < end && (*q == '-' || *q == '+');
        const char *first = q;
        while (q < end && is_digit(static_cast<unsigned char>(*q)) && q - first <= exponent_digits)
            exponent = exponent * 10 + (*q++ - '0');
        if (q == first || q - first > exponent_digits || q == end)
            return false;
        exponent = negative_exponent ? -exponent : exponent;
    }
    parts.exponent = exponent - fraction;
    p = q;
    return true;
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

// The bits of a double below a float's last bit, where the double lies in
// the range of normal floats.
constexpr int bits_below_float = 52 - 23;
// How far, in units of its last bit, the double may lie from the exact
// value: the significand, the power of ten and their product are each
// rounded once, so at most about 3; the margin is generous.
constexpr std::uint64_t double_error_margin = 16;

// The value correctly rounded to a float, as the C library would give it;
// false where that takes more than this shortcut can settle. A double near
// enough to the exact value rounds to the same float, unless the exact
// value is that near a halfway point between two floats: that case, and
// results beyond the normal floats, are left to the full scan.
ROW_EXTREMES_ALWAYS_INLINE bool decimal_to_float(const decimal_parts &parts, float &value)
{
    if (parts.significand == 0) {
        value = with_sign(0.0f, parts.negative);
        return true;
    }
    unsigned power = static_cast<unsigned>(parts.exponent - least_power_of_ten);
    if (power > greatest_power_of_ten - least_power_of_ten)
        return false;
    double d = static_cast<double>(parts.significand) * double_powers_of_ten[power];
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // The biased exponents of the normal floats but the last binade, where
    // the float could round up to infinity.
    std::uint64_t binade = (bits >> 52) - (1023 - 126);
    if (binade >= 126 + 127)
        return false;
    std::uint64_t below = bits & ((std::uint64_t{1} << bits_below_float) - 1);
    std::uint64_t half = std::uint64_t{1} << (bits_below_float - 1);
    if (below - (half - double_error_margin) <= 2 * double_error_margin)
        return false;
    value = with_sign(static_cast<float>(d), parts.negative);
    return true;
}

} // namespace scan_detail

// Most answers are decimals lying whole in the buffer: they are read and
// converted here, without a copy; anything else is left untouched for the
// full scan. p moves past the white space before the answer, and past the
// answer when it is taken.
ROW_EXTREMES_ALWAYS_INLINE bool scan_buffered_decimal(const char *&p, const char *end, float &value)
{
    using namespace scan_detail;
    while (p < end && is_space(static_cast<unsigned char>(*p)))
        ++p;
    if (p == end)
        return false;
    const char *q = p;
    decimal_parts parts;
    if (!take_decimal(q, end, parts) || !decimal_to_float(parts, value))
        return false;
    p = q;
    return true;
}

// The one way an element is read. p and end stand for the input's read
// position and end, so that a loop over many answers can keep them in
// registers. True when the answer was taken from the buffer as it stood;
// false when the full scan ran, which may have read, and answer says how it
// went; p and end are then where the input stands. Before the full scan,
// before_full_scan() brings up to date what a read may flush. Inline, so
// that the common answer costs no call.
template <typename Prepare>
ROW_EXTREMES_ALWAYS_INLINE bool scan_float_at(text_input &in, const char *&p, const char *&end, float_answer &answer,
                          Prepare before_full_scan)
{
    if (scan_buffered_decimal(p, end, answer.value)) {
        answer.status = scan_status::ok;
        answer.text.length = 0;
        answer.text.cut = false;
        return true;
    }
    before_full_scan();
    in.position = static_cast<std::size_t>(p - in.data.data());
    answer = scan_float_in_full(in);
    p = in.data.data() + in.position;
    end = in.data.data() + in.length;
    return false;
}

inline float_answer scan_float(text_input &in)
{
    const char *p = in.data.data() + in.position;
    const char *end = in.data.data() + in.length;
    float_answer answer;
    scan_float_at(in, p, end, answer, [] {});
    in.position = static_cast<std::size_t>(p - in.data.data());
    return answer;
}

// Extends the text up to the next white space, so a message can quote the
// whole of a wrong answer, or its first bytes and that it goes on. Typed
// input is taken only as far as it is buffered: a message never waits for
// typing.
void take_rest_of_answer(text_input &in, answer_text &text);

#endif
