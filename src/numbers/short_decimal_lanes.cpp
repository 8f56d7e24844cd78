#include "numbers/short_decimal_lanes.h"

#include <cstdint>

#include "numbers/answer_grammar.h"

// The lanes mark separators and white space by the grammar's rules, written
// here as the vector compares them: held to those rules, byte by byte.
constexpr bool lanes_rules_hold()
{
    for (unsigned c = 0; c < 256; ++c) {
        bool separator = static_cast<signed char>(c) <= 0x20;
        bool space = c == ' ' || (c >= '\t' && c <= '\r');
        if (separator != is_separator(static_cast<unsigned char>(c)) || space != spaces.space[c])
            return false;
    }
    return true;
}
static_assert(lanes_rules_hold(), "the lanes' separators and white space are the grammar's");

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ROW_EXTREMES_LANES 1
#if !defined(__clang__)
// GCC 12 takes the undefined vector that the intrinsics' unmasked forms pass
// to their masked builtins for a value that may be used uninitialized, under
// the sanitizers (and at a link-time optimisation with -Wall, which this
// does not reach and the build's link does not ask for); none is used.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

#if defined(ROW_EXTREMES_LANES)

// The instructions the lanes take, beyond the SSE2 that every x86-64 has;
// the rest of the program is built without them.
#define ROW_EXTREMES_LANES_TARGET                                                                                      \
    __attribute__((target("avx512f,avx512bw,avx512dq,avx512cd,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

bool short_decimal_lanes_available()
{
    // The system's support of the vector state is looked at too: a machine
    // with the instructions under a system that does not save the 512-bit
    // registers does not have them.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

namespace {

constexpr int lanes = 8;
// A sign and seven bytes of digits and point, the longest short decimal,
// fill a lane.
constexpr int lane_bytes = short_decimal_span - 1;
static_assert(lane_bytes == 8, "a short decimal fills a 64-bit lane");
constexpr int window_bytes = 64;

// A bit for each lane whose eight bytes hold any marked byte.
ROW_EXTREMES_LANES_TARGET inline __mmask8 lanes_marked(__mmask64 bytes)
{
    __m512i marks = _mm512_movm_epi8(bytes);
    return _mm512_test_epi64_mask(marks, marks);
}

} // namespace

ROW_EXTREMES_LANES_TARGET short_decimal_lanes_run walk_short_decimals_in_lanes(const char *q, const char *last,
                                                                               float *element, float *row_end)
{
    // The place of each byte in the window.
    const __m512i places = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                                           44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
                                           25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                           5, 4, 3, 2, 1, 0);
    // Each byte of lane k takes byte k: the kth answer's places to its lane.
    const __m512i lane_of_byte = _mm512_set_epi8(7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5,
                                                 5, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2,
                                                 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    // The eight bytes before an answer's end, right-aligned in its lane.
    const __m512i before_end = _mm512_set_epi8(
        -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4,
        -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8,
        -1, -2, -3, -4, -5, -6, -7, -8);
    const __m512i zero = _mm512_setzero_si512();
    // 10^k for the k digits after the point, and 1 where there is none
    // (the count of bytes after the point is then 8).
    const __m512 powers = _mm512_setr_ps(1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e0f, 1e0f, 1e0f, 1e0f,
                                         1e0f, 1e0f, 1e0f, 1e0f);
    const char *const last_window = last - (window_bytes - 1);
    while (q <= last_window && row_end - element >= lanes) {
        __m512i bytes = _mm512_loadu_si512(q);
        // The separators, as the block walk marks them: bytes that read as
        // a signed byte at most 0x20; and the white space among them.
        std::uint64_t separators = _cvtmask64_u64(_mm512_cmple_epi8_mask(bytes, _mm512_set1_epi8(0x20)));
        std::uint64_t spaces = _cvtmask64_u64(
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
            _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('\t')), _mm512_set1_epi8('\r' - '\t')));
        // Where answers end, at a separator after one of their bytes, and
        // start: after a separator, or at q, where no answer goes on.
        std::uint64_t ends = separators & ~separators << 1;
        std::uint64_t starts = ~separators & (separators << 1 | 1);
        unsigned whole = static_cast<unsigned>(_mm_popcnt_u64(ends));
        if (whole == 0)
            break;
        unsigned count = whole < lanes ? whole : lanes;
        __mmask8 used = static_cast<__mmask8>((1u << count) - 1);
        __m512i end_places = _mm512_permutexvar_epi8(lane_of_byte, _mm512_maskz_compress_epi8(ends, places));
        __m512i start_places = _mm512_permutexvar_epi8(lane_of_byte, _mm512_maskz_compress_epi8(starts, places));
        __m512i from = _mm512_add_epi8(end_places, before_end);
        // Bytes before the answer's start, of no lane's answer or of the one
        // before, are 0; the lanes unused are all 0.
        __mmask64 used_bytes = _mm512_movepi8_mask(_mm512_maskz_set1_epi64(used, -1));
        __mmask64 in_answer = _mm512_mask_cmpge_epi8_mask(used_bytes, from, start_places);
        __m512i text = _mm512_maskz_permutexvar_epi8(in_answer, from, bytes);
        __mmask64 first = _mm512_mask_cmpeq_epi8_mask(in_answer, from, start_places);
        __mmask64 digits = _mm512_mask_cmple_epu8_mask(in_answer, _mm512_sub_epi8(text, _mm512_set1_epi8('0')),
                                                       _mm512_set1_epi8(9));
        __mmask64 points = _mm512_mask_cmpeq_epi8_mask(in_answer, text, _mm512_set1_epi8('.'));
        __mmask64 minus = _mm512_mask_cmpeq_epi8_mask(first, text, _mm512_set1_epi8('-'));
        __mmask64 sign = minus | _mm512_mask_cmpeq_epi8_mask(first, text, _mm512_set1_epi8('+'));
        // What the short form takes: a sign at most, then at most seven
        // bytes of digits and one point, one digit at least.
        __m512i point_bytes = _mm512_movm_epi8(points);
        __mmask8 other_bytes = lanes_marked(in_answer & ~(digits | points | sign));
        __mmask8 two_points = _mm512_cmpgt_epu64_mask(_mm512_sad_epu8(point_bytes, zero), _mm512_set1_epi64(0xff));
        __mmask8 no_digit = static_cast<__mmask8>(~lanes_marked(digits));
        __m512i lengths = _mm512_and_si512(_mm512_sub_epi8(end_places, start_places), _mm512_set1_epi64(0xff));
        __mmask8 signed_lanes = lanes_marked(sign);
        __mmask8 too_long = _mm512_cmpgt_epu64_mask(lengths, _mm512_set1_epi64(lane_bytes)) |
                            (_mm512_cmpeq_epi64_mask(lengths, _mm512_set1_epi64(lane_bytes)) & ~signed_lanes);
        // Only white space around them: a separator that is not ends the
        // answers from the one it follows.
        std::uint64_t others = separators & ~spaces;
        __mmask8 refused = (other_bytes | two_points | no_digit | too_long) & used;
        // Where the window ends, known from the separators alone: the next
        // window's start does not wait for the answers' checks, which the
        // branch below, taken the same way window after window, settles.
        std::uint64_t window_end = _tzcnt_u64(_pdep_u64(std::uint64_t{1} << (count - 1), ends));
        unsigned taken = count;
        if (refused != 0 || others != 0) {
            taken = static_cast<unsigned>(_tzcnt_u32(static_cast<unsigned>(refused) | 1u << count));
            if (others != 0) {
                std::uint64_t before = _blsmsk_u64(others) >> 1;
                unsigned clear = static_cast<unsigned>(_mm_popcnt_u64(ends & before));
                taken = clear < taken ? clear : taken;
            }
            if (taken == 0)
                break;
            window_end = _tzcnt_u64(_pdep_u64(std::uint64_t{1} << (taken - 1), ends));
        }
        // The digits, right-aligned in each lane, those before the point
        // moved up over it: a number of eight digits, byte j weighing 10^(7-j).
        __m512i values = _mm512_maskz_sub_epi8(digits, text, _mm512_set1_epi8('0'));
        __mmask8 with_point = _mm512_test_epi64_mask(point_bytes, point_bytes);
        __m512i to_point = _mm512_xor_si512(point_bytes, _mm512_sub_epi64(point_bytes, _mm512_set1_epi64(1)));
        __mmask64 moved = _mm512_test_epi8_mask(to_point, to_point) &
                          _mm512_movepi8_mask(_mm512_maskz_set1_epi64(with_point, -1));
        values = _mm512_mask_blend_epi8(moved, values, _mm512_slli_epi64(values, 8));
        __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi16(0x010a));
        __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
        __m512i numbers = _mm512_add_epi64(_mm512_mul_epu32(fours, _mm512_set1_epi64(10000)),
                                           _mm512_srli_epi64(fours, 32));
        // Below 10^7, so exact floats, as the powers are: one division, with
        // the sign in the divisor, rounds each once, as the plain way does.
        __m256 exact = _mm512_cvtepi64_ps(numbers);
        __m512i after_point = _mm512_srli_epi64(_mm512_lzcnt_epi64(point_bytes), 3);
        __m256 power = _mm512_castps512_ps256(
            _mm512_permutexvar_ps(_mm512_castsi256_si512(_mm512_cvtepi64_epi32(after_point)), powers));
        power = _mm256_mask_xor_ps(power, lanes_marked(minus), power, _mm256_set1_ps(-0.0f));
        __mmask8 stored = static_cast<__mmask8>((1u << taken) - 1);
        _mm256_mask_storeu_ps(element, stored, _mm256_div_ps(exact, power));
        element += taken;
        q += window_end;
        if (taken < count)
            break;
    }
    return {q, element};
}

#else

bool short_decimal_lanes_available()
{
    return false;
}

short_decimal_lanes_run walk_short_decimals_in_lanes(const char *q, const char *, float *element, float *)
{
    return {q, element};
}

#endif
