#ifndef ROW_EXTREMES_WORD_BYTES_H
#define ROW_EXTREMES_WORD_BYTES_H

// Eight bytes of text handled at once in a 64-bit word, the first byte of the
// text in the lowest byte of the word on every machine: words are loaded and
// stored here alone, little-endian, so the code over them is the same on
// big-endian machines. Each builtin has a portable fallback beside it, always
// compiled and tested against it; compilers without the builtin take it.
// Where SSE2 is, the digits can also be combined in a vector, whose twin is
// the word form.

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

constexpr int lowest_set_byte_fallback(std::uint64_t word)
{
    int byte = 0;
    while (!(word & 0xff)) {
        word >>= 8;
        ++byte;
    }
    return byte;
}

// The index of the lowest nonzero byte of a nonzero word.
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
// Sixteen bytes of 0xff and then sixteen of 0: the window at 16 - k masks
// the first k bytes of a vector, without a shift by a count that varies.
alignas(16) inline constexpr unsigned char first_bytes_window[32] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

// Each pair of digit values in 16 bits, the first digit d low and the
// second e high, as the number 10 * d + e in those bits. Times 10 * 256 + 1,
// the pair is d + 256 * (10 * d + e) in its low 16 bits, the rest of the
// product, 2560 * 256 * e, being a multiple of 2^16: one multiply and one
// shift, with no mask or unpack to take the digits apart first.
ROW_EXTREMES_ALWAYS_INLINE __m128i combine_digit_pairs(__m128i digits)
{
    return _mm_srli_epi16(_mm_mullo_epi16(digits, _mm_set1_epi16(10 * 256 + 1)), 8);
}

// The vector twin of combine_digits, for the first count digit values, one
// a byte, of the first eight bytes, as a number: count is 0 to 8, and the
// bytes after them are anything. The constants are operands in memory: the
// 64-bit ones of the word form do not fit an instruction and are made again
// in every loop that spills them.
ROW_EXTREMES_ALWAYS_INLINE std::uint32_t combine_first_digits_vector(__m128i digits, int count)
{
    // To the top of the first eight bytes, with zeros before them; a shift
    // of all 64 bits, where count is 0, leaves none.
    digits = _mm_sll_epi64(digits, _mm_cvtsi32_si128(8 * (8 - count)));
    __m128i pairs = combine_digit_pairs(digits);
    __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 + (1 << 16)));
    __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 + (1 << 16)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
}

// The bytes of values with the one at point_at left out, those after it
// closed up over it; point_at 0 to 15, or 16 for none.
ROW_EXTREMES_ALWAYS_INLINE __m128i close_up_digits_vector(__m128i values, int point_at)
{
    __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(first_bytes_window + 16 - point_at));
    return _mm_or_si128(_mm_and_si128(values, before), _mm_andnot_si128(before, _mm_srli_si128(values, 1)));
}

// The weights of the three multiply-adds that make a number of the digit
// values in the first eight bytes of a vector, for each place of a skipped
// byte and count of digits: each byte's power of ten is in its weights, so
// the digits need no shift to the top, nor the bytes after the point a
// close-up over it (SSE2 has no byte shuffle), and a byte that is no digit
// of the number weighs 0. The pairs of bytes are weighed first, each pair
// as its digits' number below its lower power, then the pairs of pairs,
// then the two halves by their lower powers; every weight is at most 10^4
// and every sum at most 99, then 9999, so each fits its 16 bits.
struct alignas(64) digit_weights {
    std::int16_t pairs[8];
    std::int16_t fours[8];
    std::int16_t halves[8];
};

struct digit_weight_table {
    // [point_at][count], as combine_digits_in_vector takes them.
    digit_weights at[9][9];
};

constexpr std::int16_t weight_power(int power)
{
    std::int16_t weight = 1;
    for (; power > 0; --power)
        weight = static_cast<std::int16_t>(weight * 10);
    return weight;
}

constexpr digit_weight_table make_digit_weight_table()
{
    digit_weight_table table{};
    for (int point_at = 0; point_at <= 8; ++point_at) {
        for (int count = 0; count <= 8; ++count) {
            bool skip = point_at < count;
            if (count + skip > 8)
                continue;
            // Each byte's power of ten in the number, or -1 where it weighs
            // nothing.
            int power[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
            for (int i = 0; i < count + skip; ++i)
                power[i] = skip && i == point_at ? -1 : skip && i > point_at ? count - i : count - 1 - i;
            digit_weights &weights = table.at[point_at][count];
            // The lower power of each pair of bytes, then of each half.
            int pair_power[4] = {-1, -1, -1, -1};
            for (int j = 0; j < 4; ++j) {
                for (int i = 2 * j; i < 2 * j + 2; ++i)
                    if (power[i] >= 0 && (pair_power[j] < 0 || power[i] < pair_power[j]))
                        pair_power[j] = power[i];
                for (int i = 2 * j; i < 2 * j + 2; ++i)
                    if (power[i] >= 0)
                        weights.pairs[i] = weight_power(power[i] - pair_power[j]);
            }
            for (int g = 0; g < 2; ++g) {
                int half_power = -1;
                for (int j = 2 * g; j < 2 * g + 2; ++j)
                    if (pair_power[j] >= 0 && (half_power < 0 || pair_power[j] < half_power))
                        half_power = pair_power[j];
                for (int j = 2 * g; j < 2 * g + 2; ++j)
                    if (pair_power[j] >= 0)
                        weights.fours[j] = weight_power(pair_power[j] - half_power);
                if (half_power >= 0)
                    weights.halves[g] = weight_power(half_power);
            }
        }
    }
    return table;
}

inline constexpr digit_weight_table digit_weights_by_place = make_digit_weight_table();

// The vector twin of combine_digits, for digit values in the first bytes of
// values: those before point_at and the count - point_at after the byte at
// point_at, which is skipped, as a number; point_at is count where nothing
// is skipped. The digits and the skipped byte lie in the first eight
// bytes: count is 0 to 8, point_at 0 to count, and count is below 8 where
// a byte is skipped; the bytes after them are anything.
ROW_EXTREMES_ALWAYS_INLINE std::uint32_t combine_digits_vector(__m128i values, int point_at, int count)
{
    const __m128i *weights = reinterpret_cast<const __m128i *>(&digit_weights_by_place.at[point_at][count]);
    __m128i pairs = _mm_madd_epi16(_mm_unpacklo_epi8(values, _mm_setzero_si128()), weights[0]);
    __m128i fours = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), weights[1]);
    __m128i halves = _mm_madd_epi16(_mm_packs_epi32(fours, fours), weights[2]);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(halves));
}

inline constexpr std::uint64_t powers_of_ten_to_eight[9] = {1,      10,      100,      1000,     10000,
                                                             100000, 1000000, 10000000, 100000000};

// The same for 8 to 16 digits in the sixteen bytes: the first eight and the
// rest, each half combined as a number of eight digits at once, then the
// two halves as one. count is 8 to 16, point_at 0 to count.
ROW_EXTREMES_ALWAYS_INLINE std::uint64_t combine_wide_digits_vector(__m128i values, int point_at, int count)
{
    __m128i digits = close_up_digits_vector(values, point_at);
    // The second half's digits to its top, with zeros before them; a shift
    // of all 64 bits, where count is 8, leaves none. The first half is full.
    __m128i shifted = _mm_sll_epi64(digits, _mm_cvtsi32_si128(8 * (16 - count)));
    digits = _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(shifted), _mm_castsi128_pd(digits)));
    __m128i pairs = combine_digit_pairs(digits);
    __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 + (1 << 16)));
    __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 + (1 << 16)));
    std::uint64_t first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
    std::uint64_t rest = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    return first * powers_of_ten_to_eight[count - 8] + rest;
}
#endif

#endif
