#include "numbers/number_format.h"

#include "numbers/decimal_lanes.h"
#include "numbers/echo_keys.h"
#include "numbers/word_bytes.h"
#include "single_precision.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(ROW_EXTREMES_SSE2)
#include <emmintrin.h>
#endif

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

// The first count bytes of text as a word, the first byte lowest, as
// store_word writes it back: for the tables the compiler makes.
constexpr std::uint64_t word_of_text(const char *text, int count)
{
    std::uint64_t word = 0;
    for (int k = 0; k < count; ++k)
        word |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
    return word;
}

// The echo's fields, "%6.1f ", of magnitudes below 10^7 come from two tables
// of words, each word's text first byte lowest and the count of its bytes
// in the top byte, which the next store covers. A field from 1000 on is a
// head, the sign and the digits before the last four of its tenths, then a
// tail, those four as "ddd.d " and the space; a field below 1000 is one
// word of the tail table whole, padded, with its sign, after an empty head.
// So any field can be two stores and two additions, whichever kind it is.
// The keys and indices are echo_keys.h's.
constexpr int small_field_width = 6;
constexpr std::uint32_t echo_tail_count = small_fields_at + 2 * small_field_tenths;

constexpr std::uint64_t echo_word(const char *text, int count)
{
    return word_of_text(text, count) | std::uint64_t(count) << 56;
}

struct echo_tail_table {
    std::uint64_t words[echo_tail_count];
};

constexpr echo_tail_table make_echo_tail_table()
{
    echo_tail_table table{};
    for (std::uint32_t tenths = 0; tenths < small_field_tenths; ++tenths) {
        const char text[6] = {static_cast<char>('0' + tenths / 1000), static_cast<char>('0' + tenths / 100 % 10),
                              static_cast<char>('0' + tenths / 10 % 10), '.', static_cast<char>('0' + tenths % 10),
                              ' '};
        table.words[tenths] = echo_word(text, 6);
    }
    for (std::uint32_t key = 0; key < 2 * small_field_tenths; ++key) {
        char text[7] = {' ', ' ', ' ', ' ', ' ', ' ', ' '};
        std::uint32_t tenths = key % small_field_tenths;
        std::uint32_t whole = tenths / 10;
        int at = small_field_width - 1;
        text[at--] = static_cast<char>('0' + tenths % 10);
        text[at--] = '.';
        do {
            text[at--] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole);
        if (key >= negative_fields)
            text[at] = '-';
        table.words[small_fields_at + key] = echo_word(text, small_field_width + 1);
    }
    return table;
}

// 240 KB, made by the compiler. The small fields alone paid for themselves
// at 33.6 fewer instructions per element for fixed decimals at n = 1000
// (callgrind), where the values of four shapes of six lie below 1000.
constexpr echo_tail_table echo_tails = make_echo_tail_table();

// The head table: by the tenths divided by 10^4, the positive heads, then
// the negative ones; the head of 0, of either sign, is empty.
struct echo_head_table {
    std::uint64_t words[2 * small_field_tenths];
};

constexpr echo_head_table make_echo_head_table()
{
    echo_head_table table{};
    for (std::uint32_t negative = 0; negative < 2; ++negative)
        for (std::uint32_t head = 1; head < small_field_tenths; ++head) {
            char text[5] = {'-'};
            int count = head >= 1000 ? 4 : head >= 100 ? 3 : head >= 10 ? 2 : 1;
            for (int k = count - 1, rest = static_cast<int>(head); k >= 0; --k, rest /= 10)
                text[negative + k] = static_cast<char>('0' + rest % 10);
            table.words[negative * small_field_tenths + head] = echo_word(text, static_cast<int>(negative) + count);
        }
    return table;
}

// 160 KB, made by the compiler.
constexpr echo_head_table echo_heads = make_echo_head_table();

ROW_EXTREMES_ALWAYS_INLINE char *put_echo_word(char *out, std::uint64_t word)
{
    store_word(out, word);
    return out + (word >> 56);
}

// The tenths of the value, as tenths_of_small makes them (of no use from
// 2^23 on, but made for any value), and the key of its field in the table,
// or no_small_field.
struct field_key {
    std::uint32_t tenths;
    std::uint32_t key;
};

inline field_key small_field_key(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint32_t tenths = static_cast<std::uint32_t>(tenths_of_small(value));
    bool small = (bits & 0x7fffffff) < thousand_bits && tenths < small_field_tenths;
    return {tenths, small ? tenths + (bits >> 31) * negative_fields : no_small_field};
}

// The head and tail indices of a value, or no_echo_tail.
inline void echo_indices(float value, std::uint32_t tenths, std::uint32_t &head, std::uint32_t &tail)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x7fffffff) >= ten_million_bits) {
        head = 0;
        tail = no_echo_tail;
        return;
    }
    std::uint32_t high = tenths / small_field_tenths;
    std::uint32_t low = tenths - high * small_field_tenths;
    std::uint32_t sign = (bits >> 31) * small_field_tenths;
    head = high + sign;
    tail = high ? low : small_fields_at + sign + low;
}

// The keys and tenths of many values are made before any field is written,
// several at once.
constexpr std::size_t batch = echo_batch;
static_assert(batch <= 64, "a bit of a word for each value of a batch");

#if defined(ROW_EXTREMES_SSE2)
// The tenths and keys of four values, as small_field_key makes each, but for
// the key of a value with no small field, which may be any at or above
// no_small_field; returns no_small_field in the lane of each such value.
ROW_EXTREMES_ALWAYS_INLINE __m128i small_field_keys_of_four(const float *values, std::uint32_t *tenths_out,
                                                           std::uint32_t *keys)
{
    const __m128i below_thousand = _mm_set1_epi32(static_cast<int>(thousand_bits - 1));
    const __m128i magnitude_bits = _mm_set1_epi32(0x7fffffff);
    const __m128d ten = _mm_set1_pd(10.0);
    const __m128d two_52 = _mm_set1_pd(4503599627370496.0);
    const __m128i tenths_limit = _mm_set1_epi32(static_cast<int>(small_field_tenths));
    const __m128i below_tenths_limit = _mm_set1_epi32(static_cast<int>(small_field_tenths - 1));
    const __m128i none = _mm_set1_epi32(static_cast<int>(no_small_field));
    __m128i bits = _mm_castps_si128(_mm_loadu_ps(values));
    __m128 magnitude = _mm_castsi128_ps(_mm_and_si128(bits, magnitude_bits));
    __m128d low = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(magnitude), ten), two_52);
    __m128d high = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(magnitude, magnitude)), ten), two_52);
    // The tenths are the low halves of the doubles' fraction bits.
    __m128i tenths =
        _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
    // As integers, the bits of positive floats order as the floats do,
    // NaN above infinity; the tenths of small values are far below 2^31.
    // The test is for no small field, as SSE2 compares "greater" alone.
    __m128i other = _mm_or_si128(_mm_cmpgt_epi32(_mm_castps_si128(magnitude), below_thousand),
                                 _mm_cmpgt_epi32(tenths, below_tenths_limit));
    __m128i key = _mm_add_epi32(tenths, _mm_and_si128(_mm_srai_epi32(bits, 31), tenths_limit));
    // Whatever the rest of the key of a value with no small field, its bit
    // of no_small_field puts it at or above that key.
    other = _mm_and_si128(other, none);
    key = _mm_or_si128(key, other);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(tenths_out), tenths);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(keys), key);
    return other;
}

// A whole batch of them, written out in full: 0.6 fewer instructions per
// element on every shape at n = 1000 than the loop below.
template <std::size_t... k>
ROW_EXTREMES_ALWAYS_INLINE __m128i small_field_keys_of_batch(const float *values, std::uint32_t *tenths_out,
                                                            std::uint32_t *keys, std::index_sequence<k...>)
{
    __m128i others = _mm_setzero_si128();
    ((others = _mm_add_epi32(others, small_field_keys_of_four(values + 4 * k, tenths_out + 4 * k, keys + 4 * k))),
     ...);
    return others;
}

// The same for count values, count a multiple of 4; returns how many have a
// small field.
std::uint32_t small_field_keys_sse2(const float *values, std::uint32_t *tenths_out, std::uint32_t *keys,
                                    std::size_t count)
{
    // no_small_field for each value with no small field.
    __m128i others = _mm_setzero_si128();
    if (count == batch) {
        others = small_field_keys_of_batch(values, tenths_out, keys, std::make_index_sequence<batch / 4>());
    } else {
        for (std::size_t k = 0; k < count; k += 4)
            others = _mm_add_epi32(others, small_field_keys_of_four(values + k, tenths_out + k, keys + k));
    }
    others = _mm_add_epi32(others, _mm_srli_si128(others, 8));
    others = _mm_add_epi32(others, _mm_srli_si128(others, 4));
    return static_cast<std::uint32_t>(count) - static_cast<std::uint32_t>(_mm_cvtsi128_si32(others)) / no_small_field;
}

// The head and tail indices of count values, count a multiple of 4, as
// echo_indices makes each, by their tenths: four at a time. Returns whether
// any has neither.
bool echo_indices_sse2(const float *values, const std::uint32_t *tenths_in, std::uint32_t *heads,
                       std::uint32_t *tails, std::size_t count)
{
    __m128i others = _mm_setzero_si128();
    const __m128i magnitude_bits = _mm_set1_epi32(0x7fffffff);
    const __m128i below_limit = _mm_set1_epi32(static_cast<int>(ten_million_bits - 1));
    // tenths / 10^4 is (tenths * 0xd1b71759) >> 45 for every 32-bit tenths.
    const __m128i reciprocal = _mm_set1_epi32(static_cast<int>(0xd1b71759u));
    const __m128i ten_thousand = _mm_set1_epi32(static_cast<int>(small_field_tenths));
    for (std::size_t k = 0; k < count; k += 4) {
        __m128i bits = _mm_castps_si128(_mm_loadu_ps(values + k));
        __m128i tenths = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tenths_in + k));
        __m128i other = _mm_cmpgt_epi32(_mm_and_si128(bits, magnitude_bits), below_limit);
        __m128i even = _mm_srli_epi64(_mm_mul_epu32(tenths, reciprocal), 45);
        __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(tenths, 32), reciprocal), 45);
        __m128i high = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
        // high is below 2^15 where it is used: each lane's product in one
        // 16-bit multiply-add.
        __m128i low = _mm_sub_epi32(tenths, _mm_madd_epi16(high, ten_thousand));
        __m128i sign = _mm_and_si128(_mm_srai_epi32(bits, 31), ten_thousand);
        __m128i head = _mm_add_epi32(high, sign);
        __m128i small = _mm_cmpeq_epi32(high, _mm_setzero_si128());
        __m128i tail = _mm_add_epi32(low, _mm_and_si128(small, _mm_add_epi32(sign, ten_thousand)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(heads + k), _mm_andnot_si128(other, head));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(tails + k), _mm_or_si128(tail, other));
        others = _mm_or_si128(others, other);
    }
    return _mm_movemask_epi8(others) != 0;
}
#endif
static_assert(small_fields_at == small_field_tenths, "the vector's small tails start after 10^4 others");

// Any other field, and its space, out of the loop of the small ones, whose
// registers it would take otherwise.
ROW_EXTREMES_ALWAYS_INLINE char *put_field(char *out, float value, std::uint64_t tenths, int width)
{
    std::uint64_t digits = eight_digits(tenths < 100000000 ? static_cast<std::uint32_t>(tenths) : 0);
    out += fixed1_at(out, digits, value, width);
    *out++ = ' ';
    return out;
}

// The bits of 2^53: a float from 2^23 on is an integer, and below 2^53 its
// digits are two groups of eight.
constexpr std::uint32_t two_53_bits = (127 + 53) << 23;

// The integer of a float's magnitude bits, from 2^23 to below 2^53.
ROW_EXTREMES_ALWAYS_INLINE std::uint64_t integer_of_magnitude(std::uint32_t magnitude)
{
    return std::uint64_t{(magnitude & 0x7fffff) | 0x800000} << ((magnitude >> 23) - 150);
}

// Not finite, or from 2^53 on: the general way, out of the echo's loops.
ROW_EXTREMES_NEVER_INLINE char *put_rare_echo_field(char *out, float value, std::uint64_t tenths)
{
    return put_field(out, value, tenths, small_field_width);
}

// The echo's field of a value from 10^7 on in magnitude: below 2^53, the
// sign, the digits of the integer, ".0" and the space, always more than six
// characters, so with no padding.
ROW_EXTREMES_NEVER_INLINE char *put_large_echo_field(char *out, float value, std::uint64_t tenths)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint32_t magnitude = bits & 0x7fffffff;
    if (magnitude >= two_53_bits)
        return put_rare_echo_field(out, value, tenths);
    std::uint64_t integer = integer_of_magnitude(magnitude);
    *out = '-';
    out += bits >> 31;
    // Eight digits, the most there are below 10^8, spare the division.
    std::uint64_t high = integer < 100000000 ? 0 : integer / 100000000;
    std::uint64_t low = eight_digits(static_cast<std::uint32_t>(integer - high * 100000000)) + every_byte('0');
    if (high) {
        std::uint64_t high_digits = eight_digits(static_cast<std::uint32_t>(high));
        int zeros = lowest_set_byte(high_digits);
        store_word(out, (high_digits + every_byte('0')) >> (8 * zeros));
        out += 8 - zeros;
    }
    store_word(out, low);
    store_word(out + 8, word_of_text(".0 ", 3));
    return out + 11;
}

ROW_EXTREMES_ALWAYS_INLINE char *put_head_and_tail(char *out, std::uint32_t head, std::uint32_t tail)
{
    return put_echo_word(put_echo_word(out, echo_heads.words[head]), echo_tails.words[tail]);
}

// The bits of 1e9f. From 10^7 on a float is an integer; below 10^9, the
// digits before its last three, five or six, fit one word with its sign.
constexpr std::uint32_t billion_bits = 0x4e6e6b28;
static_assert(ten_million_bits >> 23 >= 127 + 23, "from 10^7 on, a float is an integer");

// The head of a value from 10^7 to 10^9 in magnitude, as the head table
// holds those below 10^7: its sign and the digits of its tenths divided by
// 10^4; and its tail index, those tenths modulo 10^4, whose word has its
// last three digits and ".0 ". No branch depends on the value; any other
// value has a head of no use.
ROW_EXTREMES_ALWAYS_INLINE std::uint64_t large_head(float value, std::uint32_t &tail)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint32_t magnitude = bits & 0x7fffffff;
    magnitude = magnitude < ten_million_bits ? ten_million_bits : magnitude < billion_bits ? magnitude : billion_bits - 1;
    std::uint32_t integer = static_cast<std::uint32_t>(integer_of_magnitude(magnitude));
    std::uint32_t high = integer / 1000;
    tail = (integer - high * 1000) * 10;
    std::uint32_t negative = bits >> 31;
    std::uint32_t count = 5 + (high >= 100000);
    std::uint64_t digits = (eight_digits(high) + every_byte('0')) >> (8 * (8 - count));
    return (digits << (8 * negative) | negative * '-') | std::uint64_t{count + negative} << 56;
}

// The echo's field of a value with no small field: from 1000 to 10^7 in
// magnitude its tenths are at least 10^4, so its head is not empty, and the
// larger ones have their own way.
ROW_EXTREMES_ALWAYS_INLINE char *put_wide_echo_field(char *out, float value, std::uint32_t tenths)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x7fffffff) >= ten_million_bits)
        return put_large_echo_field(out, value, tenths);
    std::uint32_t high = tenths / small_field_tenths;
    out = put_echo_word(out, echo_heads.words[high + (bits >> 31) * small_field_tenths]);
    // A tail of four digits is always six bytes: a store with no count.
    store_word(out, echo_tails.words[tenths - high * small_field_tenths]);
    return out + 6;
}

constexpr std::size_t small_step = small_field_width + 1;

// Where more of a batch than this have small fields, each field chooses its
// way, a test and one word for a small one; otherwise all below 10^7 take
// their two words with no choice between them, which costs more for small
// fields and less for the others. Measured by callgrind at n = 1000: values
// of six significant digits (g6, two thirds small) take 141.2 instructions
// per element from 0 to 16 here, 143.1 at 40, 149.0 at 48; integers (one
// in a hundred small) 86.9 from 8 on, 91.4 at 0.
constexpr std::uint32_t mostly_small = 16;

// What is made of a batch before its fields are written, in one place: the
// loops over it keep one index for all, 1.4 fewer instructions per element
// for values of six significant digits (g6) at n = 1000 than four arrays
// apart.
struct field_batch {
    std::uint32_t keys[batch];
    std::uint32_t tenths[batch];
    std::uint32_t heads[batch];
    std::uint32_t tails[batch];
    // The heads of values from 10^7 to 10^9, where make_large_heads makes
    // them, and none, 0, of the others, once any has been made: cleared
    // only then, as the values of most shapes never need them.
    bool large_heads_made;
    std::uint64_t large_heads[batch];
};

// A whole batch of fields of two words each, written out in full.
template <std::size_t... k>
ROW_EXTREMES_ALWAYS_INLINE char *put_two_word_batch(char *out, const field_batch &made, std::index_sequence<k...>)
{
    ((out = put_head_and_tail(out, made.heads[k], made.tails[k])), ...);
    return out;
}

// The same, where values from 10^7 to 10^9 have their heads made in
// large_heads, and empty ones in the table; every other value has none in
// large_heads.
template <std::size_t... k>
ROW_EXTREMES_ALWAYS_INLINE char *put_two_word_batch_with_large(char *out, const field_batch &made,
                                                               std::index_sequence<k...>)
{
    ((out = put_echo_word(put_echo_word(out, echo_heads.words[made.heads[k]] | made.large_heads[k]),
                          echo_tails.words[made.tails[k]])),
     ...);
    return out;
}

// The heads and tails of a batch's values from 10^7 on, each of which has a
// bit in others: where all lie below 10^9, as the values of six significant
// digits (g6) have them, the batch is then written two words a field, with
// no field choosing its way, which mispredicts where they come amid the
// others. Returns whether all do. Their tails are then of no use to the
// ways that test each field.
ROW_EXTREMES_ALWAYS_INLINE bool make_large_heads(const float *values, field_batch &made, std::uint64_t others)
{
    if (!made.large_heads_made) {
        std::memset(made.large_heads, 0, sizeof made.large_heads);
        made.large_heads_made = true;
    }
    bool below_billion = true;
    for (; others != 0; others &= others - 1) {
        std::size_t k = lowest_set_bit(others);
        std::uint32_t bits;
        std::memcpy(&bits, &values[k], sizeof bits);
        below_billion &= (bits & 0x7fffffff) < billion_bits;
        made.large_heads[k] = large_head(values[k], made.tails[k]);
    }
    return below_billion;
}

// large_heads holds none again: cleared where others made them, not whole,
// which would cost more than the few that a batch has.
ROW_EXTREMES_ALWAYS_INLINE void clear_large_heads(field_batch &made, std::uint64_t others)
{
    for (; others != 0; others &= others - 1)
        made.large_heads[lowest_set_bit(others)] = 0;
}

// A field that chooses its way by its key.
ROW_EXTREMES_ALWAYS_INLINE char *put_choosing_field(char *out, std::uint32_t key, float value, std::uint32_t tenths)
{
    if (key < no_small_field) {
        store_word(out, echo_tails.words[small_fields_at + key]);
        return out + small_step;
    }
    return put_wide_echo_field(out, value, tenths);
}

// A whole batch of them, written out in full.
template <std::size_t... k>
ROW_EXTREMES_ALWAYS_INLINE char *put_choosing_batch(char *out, const float *values, const field_batch &made,
                                                    std::index_sequence<k...>)
{
    ((out = put_choosing_field(out, made.keys[k], values[k], made.tenths[k])), ...);
    return out;
}

// A bit for each of the count values of a batch that has neither a head
// nor a tail, as the lanes return them: made only for a batch that has
// such values, as few batches do where the lanes do not make them.
inline std::uint64_t others_by_tails(const field_batch &made, std::size_t count)
{
    std::uint64_t others = 0;
    for (std::size_t k = 0; k < count; ++k)
        others |= std::uint64_t{made.tails[k] == no_echo_tail} << k;
    return others;
}

// A whole batch with values from 10^7 on, written two words a field where
// make_large_heads makes all their heads; returns its end, or null where it
// does not. Out of the loops of the other batches, whose registers it would
// take otherwise: inline, it took 0.05 more instructions per element for
// fixed decimals, whose batches never come here.
ROW_EXTREMES_NEVER_INLINE char *put_batch_with_large_heads(char *out, const float *values, field_batch &made,
                                                           std::uint64_t others)
{
    bool made_all = make_large_heads(values, made, others);
    if (made_all)
        out = put_two_word_batch_with_large(out, made, std::make_index_sequence<batch>());
    clear_large_heads(made, others);
    return made_all ? out : nullptr;
}

// The fields of a batch whose heads and tails are made, of which those with
// a bit in others have neither: two words each, those from 10^7 on their
// own way, or heads made for them in a whole batch.
ROW_EXTREMES_ALWAYS_INLINE char *put_indexed_fields(char *out, const float *values, field_batch &made,
                                                   std::size_t count, std::uint64_t others)
{
    if (count == batch) {
        if (others == 0)
            return put_two_word_batch(out, made, std::make_index_sequence<batch>());
        if (char *end = put_batch_with_large_heads(out, values, made, others))
            return end;
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (others >> k & 1) {
            out = put_large_echo_field(out, values[k], made.tenths[k]);
            continue;
        }
        out = put_head_and_tail(out, made.heads[k], made.tails[k]);
    }
    return out;
}

// A batch with fields other than small ones, or of another width: out of
// the loop of the small ones, whose registers it would take otherwise.
template <bool vector_keys>
ROW_EXTREMES_NEVER_INLINE char *put_mixed_fields(char *out, const float *values, field_batch &made, std::size_t count,
                                                 std::uint32_t smalls, int width)
{
    const std::uint32_t *keys = made.keys;
    const std::uint32_t *tenths = made.tenths;
    if (width != small_field_width) {
        for (std::size_t k = 0; k < count; ++k)
            out = put_field(out, values[k], tenths[k], width);
        return out;
    }
    if (smalls > mostly_small) {
        if (count == batch)
            return put_choosing_batch(out, values, made, std::make_index_sequence<batch>());
        for (std::size_t k = 0; k < count; ++k)
            out = put_choosing_field(out, keys[k], values[k], tenths[k]);
        return out;
    }
    std::uint32_t *heads = made.heads;
    std::uint32_t *tails = made.tails;
    std::size_t k = 0;
    bool others = false;
#if defined(ROW_EXTREMES_SSE2)
    if (vector_keys) {
        k = count - count % 4;
        others = echo_indices_sse2(values, tenths, heads, tails, k);
    }
#endif
    for (; k < count; ++k) {
        echo_indices(values[k], tenths[k], heads[k], tails[k]);
        others |= tails[k] == no_echo_tail;
    }
    return put_indexed_fields(out, values, made, count, others ? others_by_tails(made, count) : 0);
}

// Fields that are all small, by their keys.
ROW_EXTREMES_ALWAYS_INLINE char *put_small_fields(char *out, const std::uint32_t *keys, std::size_t count)
{
    const std::uint64_t *small_fields = echo_tails.words + small_fields_at;
    for (std::size_t k = 0; k < count; ++k, out += small_step)
        store_word(out, small_fields[keys[k]]);
    return out;
}

// A whole batch of them, written out in full: no count to keep, and 0.9
// fewer instructions per element for fixed decimals at n = 1000 than the
// loop above unrolled four times.
template <std::size_t... k>
ROW_EXTREMES_ALWAYS_INLINE char *put_small_batch(char *out, const std::uint32_t *keys, std::index_sequence<k...>)
{
    const std::uint64_t *small_fields = echo_tails.words + small_fields_at;
    (store_word(out + k * small_step, small_fields[keys[k]]), ...);
    return out + sizeof...(k) * small_step;
}

// A matrix larger than the cache is echoed from memory. The rows lie one
// after another, so asking for the lines of the values 8 KiB ahead, those
// of the next row too, keeps them coming: the echo of fixed decimals at
// n = 3000 took 0.62 ns per element where it took 0.73. A prefetch never
// faults, so the address may lie past the matrix; it is made as an integer,
// which no pointer past its array may be.
ROW_EXTREMES_ALWAYS_INLINE void ask_for_values_ahead(const float *values)
{
    constexpr std::uintptr_t ahead = 8 << 10;
    constexpr std::uintptr_t line = 64;
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(values) + ahead;
    static_assert(batch * sizeof(float) == 4 * line, "a batch's values fill four lines");
    for (std::uintptr_t k = 0; k < 4; ++k)
        __builtin_prefetch(reinterpret_cast<const void *>(at + k * line));
}

// Made once: whether the lanes make the keys, heads and tails of whole
// batches.
const bool echo_lanes = decimal_lanes_available();

// lanes: a whole batch's keys, heads and tails are made in the lanes of a
// wide vector, and any batch not all small then writes two words a field,
// with no choice between the ways of its fields, which mispredicts where
// they come mixed, as values of six significant digits (g6) have them.
template <bool vector_keys>
ROW_EXTREMES_NEVER_INLINE char *put_fields(char *out, const float *values, std::size_t count, int width, bool lanes)
{
    field_batch made;
    made.large_heads_made = false;
    std::uint32_t *keys = made.keys;
    std::uint32_t *tenths = made.tenths;
    for (std::size_t first = 0; first < count; first += batch) {
        std::size_t in_batch = count - first < batch ? count - first : batch;
        const float *batch_values = values + first;
        ask_for_values_ahead(batch_values);
        std::size_t k = 0;
        std::uint32_t smalls = 0;
        // Sixteen values at a time, the heads and tails with the keys, for
        // every whole batch of the echo's width: g6's echo took 1.71 ns per
        // element in two words a field, where it took 2.17 with the keys
        // made by SSE2 and eight fields at a time written in the lanes.
        bool indexed = lanes && in_batch == batch && width == small_field_width;
        std::uint64_t others = 0;
        if (indexed) {
            echo_batch_keys found = echo_keys_in_lanes(batch_values, tenths, keys, made.heads, made.tails);
            smalls = static_cast<std::uint32_t>(found.smalls);
            others = found.others;
            k = in_batch;
        }
#if defined(ROW_EXTREMES_SSE2)
        if (vector_keys && !indexed) {
            k = in_batch - in_batch % 4;
            smalls = small_field_keys_sse2(batch_values, tenths, keys, k);
        }
#endif
        for (; k < in_batch; ++k) {
            field_key found = small_field_key(batch_values[k]);
            tenths[k] = found.tenths;
            keys[k] = found.key;
            smalls += found.key < no_small_field;
        }
        // A batch of small fields alone, the usual case, takes a store
        // each: 7 fewer instructions per element for fixed decimals at
        // n = 1000 than a test of each, and none more for other shapes.
        if (smalls == in_batch && width == small_field_width) {
            out = in_batch == batch ? put_small_batch(out, keys, std::make_index_sequence<batch>())
                                    : put_small_fields(out, keys, in_batch);
        } else if (indexed) {
            out = put_indexed_fields(out, batch_values, made, in_batch, others);
        } else {
            out = put_mixed_fields<vector_keys>(out, batch_values, made, in_batch, smalls, width);
        }
    }
    return out;
}

// The vector form where the machine has SSE2, the plain one elsewhere; the
// lanes where asked for.
char *put_fields_of_machine(char *out, const float *values, std::size_t count, int width, bool lanes)
{
#if defined(ROW_EXTREMES_SSE2)
    return put_fields<true>(out, values, count, width, lanes);
#else
    static_cast<void>(lanes);
    return put_fields<false>(out, values, count, width, false);
#endif
}

} // namespace

char *format_fixed1_fields(char *out, const float *values, std::size_t count, int width)
{
    return put_fields_of_machine(out, values, count, width, echo_lanes);
}

char *format_fixed1_fields_without_lanes(char *out, const float *values, std::size_t count, int width)
{
    return put_fields_of_machine(out, values, count, width, false);
}

char *format_fixed1_fields_plain(char *out, const float *values, std::size_t count, int width)
{
    return put_fields<false>(out, values, count, width, false);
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
