#include "numbers/number_format.h"

#include "numbers/word_bytes.h"
#include "single_precision.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

// The echo's field, "%6.1f ", of a value below 1000 in magnitude, found by
// its tenths, the negative ones after the positive: its six characters and
// the space, as one word, first byte lowest, of which the eighth byte is
// covered by the next field. 160 KB, made by the compiler.
constexpr int small_field_width = 6;
constexpr std::uint32_t small_field_tenths = 10000;
// Where the negative fields start, and the key of a value that has none:
// a power of two above every key, so that the keys of four values, or-ed
// together, tell at once whether all four have a field in the table.
constexpr std::uint32_t negative_fields = small_field_tenths;
constexpr std::uint32_t no_small_field = std::uint32_t{1} << 15;
static_assert(2 * small_field_tenths <= no_small_field, "every key lies below the key of none");

struct small_field_table {
    std::uint64_t fields[2 * small_field_tenths];
};

constexpr small_field_table make_small_field_table()
{
    small_field_table table{};
    for (std::uint32_t key = 0; key < 2 * small_field_tenths; ++key) {
        char text[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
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
        table.fields[key] = word_of_text(text, 8);
    }
    return table;
}

// A second way to write digits, for the echo alone, which pays for itself:
// 33.6 fewer instructions per element for fixed decimals at n = 1000
// (callgrind), where the values of four shapes of six lie below 1000.
constexpr small_field_table small_fields = make_small_field_table();

// The bits of 1000.0f: a magnitude below it has its tenths in the table, or
// 10000 when it rounds up to 1000.0.
constexpr std::uint32_t thousand_bits = 0x447a0000;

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

// The tenths and keys of count values, count a multiple of 4, as
// small_field_key makes each: the same steps, four values at a time.
#if defined(ROW_EXTREMES_SSE2)
std::uint32_t small_field_keys_sse2(const float *values, std::uint32_t *tenths_out, std::uint32_t *keys,
                                    std::size_t count)
{
    __m128i any = _mm_setzero_si128();
    const __m128i thousand = _mm_set1_epi32(static_cast<int>(thousand_bits));
    const __m128i magnitude_bits = _mm_set1_epi32(0x7fffffff);
    const __m128d ten = _mm_set1_pd(10.0);
    const __m128d two_52 = _mm_set1_pd(4503599627370496.0);
    const __m128i tenths_limit = _mm_set1_epi32(static_cast<int>(small_field_tenths));
    const __m128i none = _mm_set1_epi32(static_cast<int>(no_small_field));
    for (std::size_t k = 0; k < count; k += 4) {
        __m128i bits = _mm_castps_si128(_mm_loadu_ps(values + k));
        __m128 magnitude = _mm_castsi128_ps(_mm_and_si128(bits, magnitude_bits));
        __m128d low = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(magnitude), ten), two_52);
        __m128d high = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(magnitude, magnitude)), ten), two_52);
        // The tenths are the low halves of the doubles' fraction bits.
        __m128i tenths = _mm_castps_si128(
            _mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
        // As integers, the bits of positive floats order as the floats do,
        // NaN above infinity; the tenths of small values are far below 2^31.
        __m128i small = _mm_and_si128(_mm_cmplt_epi32(_mm_castps_si128(magnitude), thousand),
                                      _mm_cmplt_epi32(tenths, tenths_limit));
        __m128i key = _mm_add_epi32(tenths, _mm_and_si128(_mm_srai_epi32(bits, 31), tenths_limit));
        key = _mm_or_si128(_mm_and_si128(small, key), _mm_andnot_si128(small, none));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(tenths_out + k), tenths);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(keys + k), key);
        any = _mm_or_si128(any, key);
    }
    any = _mm_or_si128(any, _mm_srli_si128(any, 8));
    any = _mm_or_si128(any, _mm_srli_si128(any, 4));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(any));
}
#endif

// Any other field, and its space, out of the loop of the small ones, whose
// registers it would take otherwise.
ROW_EXTREMES_ALWAYS_INLINE char *put_field(char *out, float value, std::uint64_t tenths, int width)
{
    std::uint64_t digits = eight_digits(tenths < 100000000 ? static_cast<std::uint32_t>(tenths) : 0);
    out += fixed1_at(out, digits, value, width);
    *out++ = ' ';
    return out;
}

// The bits of 1e7f: the tenths of a magnitude below it are below 10^8.
constexpr std::uint32_t ten_million_bits = 0x4b189680;

bool below_ten_million(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x7fffffff) < ten_million_bits;
}

// The last four digits of a field from 1000 on, "ddd.d ", by the tenths
// below 10^4, each as a word, first byte lowest: 80 KB, made by the compiler.
struct tail_field_table {
    std::uint64_t tails[small_field_tenths];
};

constexpr tail_field_table make_tail_field_table()
{
    tail_field_table table{};
    for (std::uint32_t tenths = 0; tenths < small_field_tenths; ++tenths) {
        const char text[6] = {static_cast<char>('0' + tenths / 1000), static_cast<char>('0' + tenths / 100 % 10),
                              static_cast<char>('0' + tenths / 10 % 10), '.', static_cast<char>('0' + tenths % 10),
                              ' '};
        table.tails[tenths] = word_of_text(text, 6);
    }
    return table;
}

// And a third, measured too: 11 fewer instructions per element for
// integers at n = 1000 than the last four digits made from four_digits.
constexpr tail_field_table tail_fields = make_tail_field_table();

// The digits of every number below 10^4 with no leading zero (0 as "0"),
// first byte lowest, and their count in the top byte, which the next store
// covers: 80 KB, made by the compiler.
struct lead_digit_table {
    std::uint64_t leads[small_field_tenths];
};

constexpr lead_digit_table make_lead_digit_table()
{
    lead_digit_table table{};
    for (std::uint32_t value = 0; value < small_field_tenths; ++value) {
        char text[4] = {};
        int count = value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
        for (int k = count - 1, rest = static_cast<int>(value); k >= 0; --k, rest /= 10)
            text[k] = static_cast<char>('0' + rest % 10);
        table.leads[value] = word_of_text(text, count) | std::uint64_t(count) << 56;
    }
    return table;
}

// And a fourth: 8.9 fewer instructions per element for integers at
// n = 1000 than the leading digits from four_digits with their zeros cut.
constexpr lead_digit_table lead_digits = make_lead_digit_table();

// The echo's field of a value from 1000 to 10^7 in magnitude, whose tenths
// are at least 10000 and below 10^8: the sign, the digits of tenths / 10^4
// with no leading zero, then always "ddd.d" and the space. It is six
// characters or more, so it needs no padding. Three stores.
ROW_EXTREMES_ALWAYS_INLINE char *put_wide_echo_field(char *out, std::uint32_t tenths, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint32_t high = tenths / 10000;
    std::uint64_t lead = lead_digits.leads[high];
    *out = '-';
    out += bits >> 31;
    store_word(out, lead);
    out += lead >> 56;
    store_word(out, tail_fields.tails[tenths - high * 10000]);
    return out + 6;
}

// Any one field, by its key and tenths.
ROW_EXTREMES_ALWAYS_INLINE char *put_echo_field(char *out, std::uint32_t key, std::uint32_t tenths, float value,
                                                int width)
{
    if (key < no_small_field) {
        store_word(out, small_fields.fields[key]);
        return out + small_field_width + 1;
    }
    if (width == small_field_width && below_ten_million(value))
        return put_wide_echo_field(out, tenths, value);
    return put_field(out, value, tenths, width);
}

template <bool vector_keys>
char *put_fields(char *out, const float *values, std::size_t count, int width)
{
    // The keys and tenths of many values are made before any field is
    // written, several at once.
    constexpr std::size_t batch = 64;
    std::uint32_t keys[batch];
    std::uint32_t tenths[batch];
    for (std::size_t first = 0; first < count; first += batch) {
        std::size_t in_batch = count - first < batch ? count - first : batch;
        const float *batch_values = values + first;
        std::size_t k = 0;
        // The keys or-ed together: below no_small_field where every value
        // of the batch has a small field.
        std::uint32_t any = 0;
#if defined(ROW_EXTREMES_SSE2)
        if (vector_keys) {
            k = in_batch - in_batch % 4;
            any = small_field_keys_sse2(batch_values, tenths, keys, k);
        }
#endif
        for (; k < in_batch; ++k) {
            field_key found = small_field_key(batch_values[k]);
            tenths[k] = found.tenths;
            keys[k] = found.key;
            any |= found.key;
        }
        if (width != small_field_width) {
            for (k = 0; k < in_batch; ++k)
                keys[k] = no_small_field;
            any = no_small_field;
        }
        // A batch of small fields alone, the usual case, takes one test and
        // a store each: 7 fewer instructions per element for fixed decimals
        // at n = 1000 than a test of each, and none more for other shapes.
        if (any < no_small_field) {
            constexpr std::size_t step = small_field_width + 1;
            for (k = 0; k + 4 <= in_batch; k += 4, out += 4 * step) {
                store_word(out, small_fields.fields[keys[k]]);
                store_word(out + step, small_fields.fields[keys[k + 1]]);
                store_word(out + 2 * step, small_fields.fields[keys[k + 2]]);
                store_word(out + 3 * step, small_fields.fields[keys[k + 3]]);
            }
            for (; k < in_batch; ++k, out += step)
                store_word(out, small_fields.fields[keys[k]]);
        } else {
            for (k = 0; k < in_batch; ++k)
                out = put_echo_field(out, keys[k], tenths[k], batch_values[k], width);
        }
    }
    return out;
}

} // namespace

char *format_fixed1_fields(char *out, const float *values, std::size_t count, int width)
{
#if defined(ROW_EXTREMES_SSE2)
    return put_fields<true>(out, values, count, width);
#else
    return put_fields<false>(out, values, count, width);
#endif
}

char *format_fixed1_fields_plain(char *out, const float *values, std::size_t count, int width)
{
    return put_fields<false>(out, values, count, width);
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
