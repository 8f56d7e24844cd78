#ifndef ROW_EXTREMES_WORD_BYTES_H
#define ROW_EXTREMES_WORD_BYTES_H

// Eight bytes of text handled at once in a 64-bit word, the first byte of the
// text in the lowest byte of the word on every machine: words are loaded and
// stored here alone, little-endian, so the code over them is the same on
// big-endian machines. Each builtin has a portable fallback beside it, always
// compiled and tested against it; compilers without the builtin take it.
// Where SSE2 is, the digits can also be combined in a vector, whose twin is
// the word form.

#include <cstddef>
#include <cstdint>
#include <cstring>

// For the few functions of the hot loops that must be inlined wherever they
// are called, whatever the compiler would weigh: a call there costs more
// than the work.
// And for a hot loop that must keep its registers to itself, where the
// compiler would otherwise fold it into a larger one that spills them.
#if defined(__GNUC__) || defined(__clang__)
#define ROW_EXTREMES_ALWAYS_INLINE inline __attribute__((always_inline))
#define ROW_EXTREMES_NEVER_INLINE __attribute__((noinline))
#else
#define ROW_EXTREMES_ALWAYS_INLINE inline
#define ROW_EXTREMES_NEVER_INLINE
#endif

// SSE2, which every x86-64 has and the 32-bit x86 build asks for, where the
// compiler's intrinsics come with it; other machines and compilers take the
// plain twin of each vector step.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define ROW_EXTREMES_SSE2 1
#endif

#if defined(ROW_EXTREMES_SSE2)
#include <emmintrin.h>
#endif

constexpr std::uint64_t every_byte(unsigned char b)
{
    return 0x0101010101010101ULL * b;
}

inline bool little_endian()
{
    const std::uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

constexpr int lowest_set_bit_fallback(std::uint64_t word)
{
    int bit = 0;
    while (!(word & 1)) {
        word >>= 1;
        ++bit;
    }
    return bit;
}

// The index of the lowest set bit of a nonzero word, as wide as an address:
// it indexes with no extension. The builtin's count is an int, which the
// compiler widens by one more instruction each time, and clears first on
// x86-64, whose count needs neither.
inline std::size_t lowest_set_bit(std::uint64_t word)
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    // tzcnt, as the compiler itself writes for the builtin: a machine
    // without it runs the same bytes as bsf, whose count of a nonzero word
    // is the same, so it needs no run-time choice.
    std::uint64_t bit;
    __asm__("tzcnt %1, %0" : "=r"(bit) : "r"(word) : "cc");
    return bit;
#elif defined(__GNUC__) || defined(__clang__)
    return static_cast<unsigned>(__builtin_ctzll(word));
#else
    return static_cast<unsigned>(lowest_set_bit_fallback(word));
#endif
}

// By bits, so that one loop stands for both counts.
constexpr int lowest_set_byte_fallback(std::uint64_t word)
{
    return lowest_set_bit_fallback(word) / 8;
}

// The index of the lowest nonzero byte of a nonzero word. The builtin, not
// lowest_set_bit, whose count divided by 8 took 3 more instructions per
// element for the shapes with an exponent at n = 1000.
inline int lowest_set_byte(std::uint64_t word)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(word) / 8;
#else
    return lowest_set_byte_fallback(word);
#endif
}

constexpr std::uint64_t byte_swap_fallback(std::uint64_t word)
{
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i)
        swapped |= ((word >> (8 * i)) & 0xff) << (8 * (7 - i));
    return swapped;
}

inline std::uint64_t byte_swap(std::uint64_t word)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(word);
#else
    return byte_swap_fallback(word);
#endif
}

inline std::uint64_t load_word(const char *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return little_endian() ? word : byte_swap(word);
}

inline void store_word(char *p, std::uint64_t word)
{
    word = little_endian() ? word : byte_swap(word);
    std::memcpy(p, &word, 8);
}

// 0x80 in each byte of x that is 10 or more, exactly: a byte below 0x80
// reaches bit 7 when 0x76 is added only from 10 on, and carries no further.
constexpr std::uint64_t bytes_from_ten(std::uint64_t x)
{
    return (((x & every_byte(0x7f)) + every_byte(0x76)) | x) & every_byte(0x80);
}

// Up to eight digit values, one a byte, the first in the lowest byte, as a
// number: they move to the high bytes with zeros before them, and are
// combined in pairs, fours and then eight. count is 1 to 8.
constexpr std::uint64_t combine_digits(std::uint64_t values, int count)
{
    std::uint64_t digits = values << (8 * (8 - count));
    digits = digits * 10 + (digits >> 8);
    return (((digits & 0x000000ff000000ffULL) * (100 + (1000000ULL << 32))) +
            (((digits >> 16) & 0x000000ff000000ffULL) * (1 + (10000ULL << 32)))) >>
           32;
}

#if defined(ROW_EXTREMES_SSE2)
// The weights that make a number of the digit values of a vector, for each
// place of a skipped byte and count of digits: each byte's power of ten is
// in its weights, so the digits need no shift to the top, nor the bytes
// after the point a close-up over it (SSE2 has no byte shuffle), and a byte
// that is no digit of the number weighs 0. Each pair of bytes is weighed as
// its digits' number below its lower power, by one multiply of its 16 bits:
// times 256 * a + b, the pair of bytes d, e is d * b + 256 * (d * a + e * b)
// and more above 16 bits, so its second byte is d * a + e * b, as no sum
// here reaches 256 (a byte that weighs nothing, up to 255, is multiplied by
// 1 at most, and only where the other byte is the pair's one digit). Then
// each pair of pairs, then each pair of those, the two halves of the
// sixteen bytes, each below its own lower power: every weight is at most
// 10^4 and every sum at most 99, then 9999, then below 10^8, so each fits
// its 16 or 32 bits. Last, the first half's power, which the second half
// is added to; its bytes lie in the high half of the vector of the halves'
// weights, whose products land in lanes that are never read. 64 bytes, one
// line of the cache.
struct alignas(64) digit_weights {
    std::int16_t pairs[8];
    std::int16_t fours[8];
    std::int16_t halves[4];
    std::uint64_t first_half_power;
};

constexpr std::int16_t weight_power(int power)
{
    if (power > 4)
        throw "a weight beyond 16 bits";
    std::int16_t weight = 1;
    for (; power > 0; --power)
        weight = static_cast<std::int16_t>(weight * 10);
    return weight;
}

// The lower of the powers of each pair of members, -1 where neither has
// one, into count groups.
constexpr void lower_powers_of_pairs(const int *members, int *groups, int count)
{
    for (int g = 0; g < count; ++g) {
        int a = members[2 * g];
        int b = members[2 * g + 1];
        groups[g] = a < 0 ? b : b < 0 ? a : a < b ? a : b;
    }
}

// The weights of count digits with the byte at point_at skipped, or none
// where point_at is count or more; nothing where they take more than the
// sixteen bytes.
constexpr digit_weights weights_of_digits(int point_at, int count)
{
    digit_weights weights{};
    bool skip = point_at < count;
    if (count + skip > 16)
        return weights;
    // Each byte's power of ten in the number, or -1 where it weighs nothing.
    int power[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < count + skip; ++i)
        power[i] = skip && i == point_at ? -1 : skip && i > point_at ? count - i : count - 1 - i;
    // The lower power of each group, of two bytes, two pairs, two fours.
    int pair_power[8] = {};
    int four_power[4] = {};
    int half_power[2] = {};
    lower_powers_of_pairs(power, pair_power, 8);
    lower_powers_of_pairs(pair_power, four_power, 4);
    lower_powers_of_pairs(four_power, half_power, 2);
    for (int i = 0; i < 16; ++i)
        if (power[i] >= 0)
            weights.pairs[i / 2] = static_cast<std::int16_t>(weights.pairs[i / 2] +
                                                             weight_power(power[i] - pair_power[i / 2]) * (i % 2 ? 1 : 256));
    for (int j = 0; j < 8; ++j)
        if (pair_power[j] >= 0)
            weights.fours[j] = weight_power(pair_power[j] - four_power[j / 2]);
    for (int g = 0; g < 4; ++g)
        if (four_power[g] >= 0)
            weights.halves[g] = weight_power(four_power[g] - half_power[g / 2]);
    weights.first_half_power = 1;
    for (int k = 0; k < half_power[0]; ++k)
        weights.first_half_power *= 10;
    return weights;
}

// [point_at][count] for the digits of the first eight bytes, whose last
// digit's power is 0, so the first half's sum is the number. The wide table
// holds these lines too, but its rows of 17 cost the short decimals' walk an
// index's multiply: 2 more instructions per element for fixed decimals at
// n = 1000, against 1 fewer for %.18e and shortest, measured.
struct digit_weight_table {
    digit_weights at[9][9];
};

// [point_at][count] for up to 16 digits.
struct wide_digit_weight_table {
    digit_weights at[17][17];
};

constexpr digit_weight_table make_digit_weight_table()
{
    digit_weight_table table{};
    for (int point_at = 0; point_at <= 8; ++point_at)
        for (int count = 0; count <= 8; ++count)
            table.at[point_at][count] = count + (point_at < count) <= 8 ? weights_of_digits(point_at, count)
                                                                       : digit_weights{};
    return table;
}

constexpr wide_digit_weight_table make_wide_digit_weight_table()
{
    wide_digit_weight_table table{};
    for (int point_at = 0; point_at <= 16; ++point_at)
        for (int count = 0; count <= 16; ++count)
            table.at[point_at][count] = weights_of_digits(point_at, count);
    return table;
}

inline constexpr digit_weight_table digit_weights_by_place = make_digit_weight_table();
inline constexpr wide_digit_weight_table wide_digit_weights_by_place = make_wide_digit_weight_table();

// The two halves of the sixteen digit values by a line of weights, each as
// a number below its lower power, in the first two 32-bit lanes.
ROW_EXTREMES_ALWAYS_INLINE __m128i weigh_digits(__m128i values, const digit_weights &line)
{
    const __m128i *weights = reinterpret_cast<const __m128i *>(&line);
    __m128i pairs = _mm_srli_epi16(_mm_mullo_epi16(values, weights[0]), 8);
    __m128i fours = _mm_madd_epi16(pairs, weights[1]);
    return _mm_madd_epi16(_mm_packs_epi32(fours, fours), weights[2]);
}

// The vector twin of combine_digits, for digit values in the first bytes of
// values: those before point_at and the count - point_at after the byte at
// point_at, which is skipped, as a number; point_at is count where nothing
// is skipped. The digits and the skipped byte lie in the first eight
// bytes: count is 0 to 8, point_at 0 to count, and count is below 8 where
// a byte is skipped; the bytes after them are anything.
ROW_EXTREMES_ALWAYS_INLINE std::uint32_t combine_digits_vector(__m128i values, std::size_t point_at, std::size_t count)
{
    __m128i halves = weigh_digits(values, digit_weights_by_place.at[point_at][count]);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(halves));
}

// The same for up to 16 digits in the sixteen bytes: each half as a number
// below its lower power, then the two as one. point_at is 0 to count, and
// the digits with the skipped byte take at most the sixteen bytes. Where
// they lie in the first half, the second is 0 and the first's power 1: one
// form for every count, with no branch on it, which mixed answers would
// mispredict.
ROW_EXTREMES_ALWAYS_INLINE std::uint64_t combine_wide_digits_vector(__m128i values, std::size_t point_at,
                                                                 std::size_t count)
{
    const digit_weights &place = wide_digit_weights_by_place.at[point_at][count];
    __m128i halves = weigh_digits(values, place);
    std::uint64_t first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(halves));
    std::uint64_t rest = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 4)));
    // The half of the last digit has the lower power 0: the second, or the
    // first where the second is empty.
    return first * place.first_half_power + rest;
}
#endif

#endif
