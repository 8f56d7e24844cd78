#include "numbers/decimal_lanes.h"

#include <cstdint>

#include "numbers/answer_grammar.h"
#include "numbers/decimal_to_float.h"
#include "numbers/echo_keys.h"

namespace {

// White space in one look-up and one compare: the table, by a byte's low
// six bits, holds that byte where it is white space, and a byte no byte
// with those bits is elsewhere (0xff, or 0 where the bits are all set).
struct space_lookup {
    unsigned char bytes[64];
};

constexpr space_lookup make_space_lookup()
{
    space_lookup lookup{};
    for (unsigned c = 0; c < 64; ++c)
        lookup.bytes[c] = static_cast<unsigned char>(spaces.space[c] ? c : c == 63 ? 0 : 0xff);
    return lookup;
}

constexpr space_lookup lanes_spaces = make_space_lookup();

} // namespace

// The lanes mark separators and white space by the grammar's rules, written
// here as the vector finds them: held to those rules, byte by byte.
constexpr bool lanes_rules_hold()
{
    for (unsigned c = 0; c < 256; ++c) {
        bool separator = static_cast<signed char>(c) <= 0x20;
        bool space = lanes_spaces.bytes[c & 63] == c;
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
// to their masked builtins for a value that is, or may be, used
// uninitialized, under the sanitizers (and at a link-time optimisation with
// -Wall, which this does not reach and the build's link does not ask for);
// none is used. GCC reports it at the intrinsics' own lines, so it is
// silenced for their header alone, and this file's code is still checked.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

#if defined(ROW_EXTREMES_LANES)

// The instructions the lanes take, beyond the SSE2 that every x86-64 has;
// the rest of the program is built without them.
#define ROW_EXTREMES_LANES_TARGET                                                                                      \
    __attribute__((target("avx512f,avx512bw,avx512dq,avx512cd,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

bool decimal_lanes_available()
{
    // The system's support of the vector state is looked at too: a machine
    // with the instructions under a system that does not save the 512-bit
    // registers does not have them. Asked once, for every walk and the echo.
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
               __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
               __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    }();
    return available;
}

namespace {

constexpr int lanes = 8;
// A sign and seven bytes of digits and point, the longest short decimal,
// fill a lane.
constexpr int lane_bytes = short_decimal_span - 1;
static_assert(lane_bytes == 8, "a short decimal fills a 64-bit lane");
constexpr int window_bytes = 64;

// A bit at each of the places given for one lane, in every lane of the
// window's 64 bits of marks, for lanes of width bytes.
template <int width>
constexpr std::uint64_t in_every_lane(std::uint64_t places)
{
    std::uint64_t marks = 0;
    for (int lane = 0; lane < window_bytes / width; ++lane)
        marks |= places << (lane * width);
    return marks;
}

// A bit at each lane's first place, and at its last, its guard.
template <int width>
constexpr std::uint64_t starts_of_lanes = in_every_lane<width>(1u);
template <int width>
constexpr std::uint64_t guards_of_lanes = in_every_lane<width>(std::uint64_t{1} << (width - 1));

// The lowest of each lane's marks, or its guard where none lies below it:
// with the guards, every lane's marks hold a bit, and the subtraction
// borrows from no lane into the next. Found so with the integer unit, not
// by counts in the vector, whose instructions cost more and take the vector
// unit from the rest of the window's work.
template <int width>
inline std::uint64_t lowest_in_lanes(std::uint64_t marks)
{
    std::uint64_t guarded = marks | guards_of_lanes<width>;
    return guarded & ~(guarded - starts_of_lanes<width>);
}

// The bytes of the first count lanes.
template <int width>
ROW_EXTREMES_LANES_TARGET inline std::uint64_t bytes_of_lanes(unsigned count)
{
    return _bzhi_u64(~std::uint64_t{0}, width * count);
}

// Of each lane, its places from its start to its lowest mark as found by
// lowest_in_lanes, and none in a lane where that is only the guard.
template <int width>
inline std::uint64_t up_to_lowest(std::uint64_t lowest, std::uint64_t marks)
{
    std::uint64_t none = (lowest & ~marks) >> (width - 1);
    return (lowest ^ (lowest - starts_of_lanes<width>)) & ~(none * ((std::uint64_t{1} << width) - 1));
}

// The place of each byte in the window.
ROW_EXTREMES_LANES_TARGET inline __m512i window_places()
{
    return _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
                           40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
                           17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// A constant kept in a register for a whole walk. GCC makes a broadcast
// constant again at each of its uses in a loop, from a general register,
// two instructions each time: a window of the walk of printf's forms took
// some twenty such. Hidden behind an empty asm, it is made once.
template <class vector>
ROW_EXTREMES_LANES_TARGET inline vector in_register(vector v)
{
    __asm__("" : "+v"(v));
    return v;
}

// The bytes the walks compare with, each in every byte, made once a walk.
struct window_bytes_to_find {
    // The look-up table of white space, for mark_window.
    __m512i spaces;
    // The space, 0x20: the greatest separator, as a signed byte, and the
    // bit of ASCII's lower case, which the letter of an exponent has.
    __m512i space;
    __m512i zero;
    __m512i nine;
    __m512i point;
    __m512i minus;
    __m512i plus;
    __m512i e;
};

ROW_EXTREMES_LANES_TARGET inline window_bytes_to_find bytes_to_find()
{
    return {in_register(_mm512_loadu_si512(lanes_spaces.bytes)),
            in_register(_mm512_set1_epi8(0x20)),
            in_register(_mm512_set1_epi8('0')),
            in_register(_mm512_set1_epi8(9)),
            in_register(_mm512_set1_epi8('.')),
            in_register(_mm512_set1_epi8('-')),
            in_register(_mm512_set1_epi8('+')),
            in_register(_mm512_set1_epi8('e'))};
}

// The marks of a window, a bit a byte: its separators, as the block walk
// marks them (bytes that read as a signed byte at most 0x20), and the
// white space among them; where answers end, at a separator after one of
// their bytes, and start: after a separator, or at the window's start,
// where no answer goes on.
struct window_marks {
    std::uint64_t separators;
    std::uint64_t spaces;
    std::uint64_t ends;
    std::uint64_t starts;
};

ROW_EXTREMES_LANES_TARGET inline window_marks mark_window(__m512i bytes, const window_bytes_to_find &find)
{
    window_marks marks;
    marks.separators = _cvtmask64_u64(_mm512_cmple_epi8_mask(bytes, find.space));
    // A permute of bytes and a compare: two compares cost more.
    marks.spaces = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(_mm512_permutexvar_epi8(bytes, find.spaces), bytes));
    marks.ends = marks.separators & ~marks.separators << 1;
    marks.starts = ~marks.separators & (marks.separators << 1 | 1);
    return marks;
}

// Each byte of a lane of the answers' places: the kth answer's start and
// end, bytes 2k and 2k + 1 of one compress of the places of both marks, as
// they come in turn, a start first (every mark after the window's first
// byte is where a separator and another byte meet).
struct lane_bytes_of_places {
    __m512i start;
    __m512i end;
};

ROW_EXTREMES_LANES_TARGET inline lane_bytes_of_places lane_bytes_of(__m512i lane_of_byte)
{
    __m512i start = _mm512_add_epi8(lane_of_byte, lane_of_byte);
    return {start, _mm512_add_epi8(start, _mm512_set1_epi8(1))};
}

// The start and end places of each lane's answer, in each of its bytes.
struct answer_places {
    __m512i starts;
    __m512i ends;
};

ROW_EXTREMES_LANES_TARGET inline answer_places places_of_answers(const window_marks &marks, __m512i places,
                                                                 const lane_bytes_of_places &by_lane)
{
    __m512i both = _mm512_maskz_compress_epi8(marks.starts | marks.ends, places);
    return {_mm512_permutexvar_epi8(by_lane.start, both), _mm512_permutexvar_epi8(by_lane.end, both)};
}

// The answers of a window that its lanes take: of the count in lanes, those
// before the first refused, and only white space around them, as a
// separator that is not ends the answers from the one it follows.
ROW_EXTREMES_LANES_TARGET inline unsigned answers_taken(const window_marks &marks, unsigned count, unsigned refused)
{
    unsigned taken = static_cast<unsigned>(_tzcnt_u32(refused | 1u << count));
    std::uint64_t others = marks.separators & ~marks.spaces;
    if (others != 0) {
        std::uint64_t before = _blsmsk_u64(others) >> 1;
        unsigned clear = static_cast<unsigned>(_mm_popcnt_u64(marks.ends & before));
        taken = clear < taken ? clear : taken;
    }
    return taken;
}

// Where the window's taken answers end: at the end of the last of them.
ROW_EXTREMES_LANES_TARGET inline std::uint64_t window_end(const window_marks &marks, unsigned taken)
{
    return _tzcnt_u64(_pdep_u64(std::uint64_t{1} << (taken - 1), marks.ends));
}

} // namespace

ROW_EXTREMES_LANES_TARGET decimal_lanes_run walk_short_decimals_in_lanes(const char *q, const char *last,
                                                                               float *element, float *row_end)
{
    const __m512i places = window_places();
    const window_bytes_to_find find = bytes_to_find();
    // Each byte of lane k takes byte k: the kth answer's places to its lane.
    const __m512i lane_of_byte = _mm512_set_epi8(7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5,
                                                 5, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2,
                                                 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    const lane_bytes_of_places by_lane = lane_bytes_of(lane_of_byte);
    // The eight bytes before an answer's end, right-aligned in its lane.
    const __m512i before_end = _mm512_set_epi8(
        -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4,
        -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8, -1, -2, -3, -4, -5, -6, -7, -8,
        -1, -2, -3, -4, -5, -6, -7, -8);
    // 10^k for the k digits after the point, and 1 where there is none
    // (the count of bytes after the point is then 8).
    const __m512 powers = _mm512_setr_ps(1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e0f, 1e0f, 1e0f, 1e0f,
                                         1e0f, 1e0f, 1e0f, 1e0f);
    const char *const last_window = last - (window_bytes - 1);
    while (q <= last_window && row_end - element >= lanes) {
        __m512i bytes = _mm512_loadu_si512(q);
        window_marks marks = mark_window(bytes, find);
        unsigned whole = static_cast<unsigned>(_mm_popcnt_u64(marks.ends));
        if (whole == 0)
            break;
        unsigned count = whole < lanes ? whole : lanes;
        answer_places at = places_of_answers(marks, places, by_lane);
        const __m512i &end_places = at.ends;
        const __m512i &start_places = at.starts;
        __m512i from = _mm512_add_epi8(end_places, before_end);
        // Bytes before the answer's start, of no lane's answer or of the one
        // before, are 0; the lanes unused are all 0.
        __mmask64 used_bytes = _cvtu64_mask64(bytes_of_lanes<lane_bytes>(count));
        __mmask64 in_answer = _mm512_mask_cmpge_epi8_mask(used_bytes, from, start_places);
        __m512i text = _mm512_maskz_permutexvar_epi8(in_answer, from, bytes);
        __mmask64 first = _mm512_mask_cmpeq_epi8_mask(in_answer, from, start_places);
        __mmask64 digits = _mm512_mask_cmple_epu8_mask(in_answer, _mm512_sub_epi8(text, find.zero), find.nine);
        __mmask64 points = _mm512_mask_cmpeq_epi8_mask(in_answer, text, find.point);
        __mmask64 minus = _mm512_mask_cmpeq_epi8_mask(first, text, find.minus);
        __mmask64 sign = minus | _mm512_mask_cmpeq_epi8_mask(first, text, find.plus);
        // What the short form takes: a sign at most, then at most seven
        // bytes of digits and one point, one digit at least; an answer too
        // long for its lane fills the lane's first byte with other than its
        // sign. Checked by marks of bytes, each lane's lowest point and
        // digit found with its guard, not by vector counts in each lane.
        std::uint64_t answer_bytes = _cvtmask64_u64(in_answer);
        std::uint64_t digit_bytes = _cvtmask64_u64(digits);
        std::uint64_t point_marks = _cvtmask64_u64(points);
        std::uint64_t sign_bytes = _cvtmask64_u64(sign);
        std::uint64_t first_bytes = _cvtmask64_u64(first);
        std::uint64_t lowest_point = lowest_in_lanes<lane_bytes>(point_marks);
        std::uint64_t wrong = (answer_bytes & ~(digit_bytes | point_marks | sign_bytes)) |
                              (answer_bytes & starts_of_lanes<lane_bytes> & ~(first_bytes & sign_bytes)) |
                              (point_marks & ~lowest_point) |
                              (lowest_in_lanes<lane_bytes>(digit_bytes) & ~digit_bytes & guards_of_lanes<lane_bytes> &
                               _cvtmask64_u64(used_bytes));
        // Only the first lane refused counts; none is the lane past the
        // last.
        unsigned refused = 1u << (_tzcnt_u64(wrong) / lane_bytes);
        // Where the window ends, known from the separators alone: the next
        // window's start does not wait for the answers' checks, which the
        // branch below, taken the same way window after window, settles.
        std::uint64_t end_at = window_end(marks, count);
        unsigned taken = count;
        if (wrong != 0 || (marks.separators & ~marks.spaces) != 0) {
            taken = answers_taken(marks, count, refused);
            if (taken == 0)
                break;
            end_at = window_end(marks, taken);
        }
        // The digits, right-aligned in each lane, those before the point
        // moved up over it: a number of eight digits, byte j weighing 10^(7-j).
        __m512i values = _mm512_maskz_sub_epi8(digits, text, find.zero);
        __mmask64 moved = _cvtu64_mask64(up_to_lowest<lane_bytes>(lowest_point, point_marks));
        values = _mm512_mask_blend_epi8(moved, values, _mm512_slli_epi64(values, 8));
        __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi16(0x010a));
        __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
        __m512i numbers = _mm512_add_epi64(_mm512_mul_epu32(fours, _mm512_set1_epi64(10000)),
                                           _mm512_srli_epi64(fours, 32));
        // Below 10^7, so exact floats, as the powers are: one division, with
        // the sign in the divisor, rounds each once, as the plain way does.
        __m256 exact = _mm512_cvtepi64_ps(numbers);
        __m512i point_bytes = _mm512_movm_epi8(points);
        __m512i after_point = _mm512_srli_epi64(_mm512_lzcnt_epi64(point_bytes), 3);
        __m256 power = _mm512_castps512_ps256(
            _mm512_permutexvar_ps(_mm512_castsi256_si512(_mm512_cvtepi64_epi32(after_point)), powers));
        // The lanes' signs, one bit each in turn: each lane taken has one
        // first byte.
        __mmask8 negative = static_cast<__mmask8>(_pext_u64(_cvtmask64_u64(minus), first_bytes));
        power = _mm256_mask_xor_ps(power, negative, power, _mm256_set1_ps(-0.0f));
        // All eight lanes, those past the taken ones too: the loop runs
        // while eight elements are left, so they lie in the row, and the
        // answers after them write them again. A masked store costs more
        // on this machine than the rest of a window's steps can hide: the
        // entry of integers took about 6% more time with it.
        _mm256_storeu_ps(element, _mm256_div_ps(exact, power));
        element += taken;
        q += end_at;
        if (taken < count)
            break;
    }
    return {q, element};
}

namespace {

constexpr int decimal_lanes = 4;
constexpr int decimal_lane_bytes = 16;

constexpr std::uint64_t in_every_lane(std::uint64_t places)
{
    return in_every_lane<decimal_lane_bytes>(places);
}

// What an answer is stays recognise_answer's to say: the lanes take only
// answers of a few forms that it takes, as the same numbers (the tests and
// the fuzzer hold them to it), and leave every other to it.
//
// Right-aligned in its lane, an answer with printf's exponent has the
// exponent's digits at 14 and 15, its sign at 13, its letter at 12 and its
// mantissa up to 11. One with no exponent ends at 11, and "e+00" is written
// after it: every lane then has the one form.
constexpr std::uint64_t letter_places = in_every_lane(1u << 12);
constexpr std::uint64_t exponent_sign_places = in_every_lane(1u << 13);
constexpr std::uint64_t mantissa_places = in_every_lane(0x0fffu);
constexpr std::uint64_t exponent_places = in_every_lane(0xf000u);
constexpr std::uint64_t lane_starts = starts_of_lanes<decimal_lane_bytes>;
constexpr int last_mantissa_place = 11;

// The powers of ten held in the walk's registers, 10^-24 to 10^7: the
// scales of what printf writes with six to eight significant digits, for
// values from 10^-16 to 10^12. Four registers of eight, each pair taken by
// one permute.
constexpr int least_held_power = -24;
constexpr int held_powers = 32;
static_assert(least_held_power >= least_normal_scale && least_held_power + held_powers - 1 <= greatest_normal_scale,
              "the powers held are normal scales");

// A bit past the mantissa and the exponent's digits, at 15 of each lane.
constexpr std::uint64_t lane_guards = guards_of_lanes<decimal_lane_bytes>;
static_assert(decimal_lane_bytes - 1 > last_mantissa_place, "the guards lie past the mantissa");

} // namespace

ROW_EXTREMES_LANES_TARGET decimal_lanes_run walk_decimals_in_lanes(const char *q, const char *end, float *element,
                                                                   float *row_end)
{
    const __m512i places = window_places();
    const window_bytes_to_find find = bytes_to_find();
    const __mmask16 every_lane = 0xffff;
    // The place of each byte in its lane. (The broadcasts are masked, with
    // every lane set: the unmasked form passes the builtin an undefined
    // vector, which GCC's -Wuninitialized takes for a value used.)
    const __m512i lane_places = _mm512_maskz_broadcast_i32x4(
        every_lane, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    // Each byte of lane k takes byte k: the kth answer's places to its lane.
    const __m512i lane_of_byte = _mm512_set_epi8(3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2,
                                                 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const lane_bytes_of_places by_lane = lane_bytes_of(lane_of_byte);
    // The sixteen bytes before an answer's end, right-aligned in its lane.
    const __m512i before_end = _mm512_sub_epi8(lane_places, _mm512_set1_epi8(decimal_lane_bytes));
    // The four numbers of each lane, its lanes' in turn: the digits' three
    // groups of four, then the exponent.
    const __m512i by_group = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m512i written_exponent =
        _mm512_maskz_broadcast_i32x4(every_lane, _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'e', '+', '0', '0'));
    const __m512i zero = _mm512_setzero_si512();
    const __m512 float_powers = _mm512_setr_ps(1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f, 1e0f,
                                               1e0f, 1e0f, 1e0f, 1e0f);
    static_assert(exact_float_power == 10, "the float powers are 10^0 to 10^10");
    // The powers the answers of printf's forms usually need, in registers:
    // two permutes of them cost less than a gather from the table, which
    // only a window with another power takes.
    __m512d held_power[4];
    for (int k = 0; k < 4; ++k)
        held_power[k] =
            in_register(_mm512_loadu_pd(double_powers_of_ten + (least_held_power - least_power_of_ten) + 8 * k));
    const __m128i least_held = in_register(_mm_set1_epi32(least_held_power));
    const __m128i powers_held = in_register(_mm_set1_epi32(held_powers));
    const __m512i upper_held = in_register(_mm512_set1_epi64(held_powers / 2));
    const __m512i exponent_bytes = in_register(_mm512_set1_epi8(4));
    const __m128i last_mantissa = in_register(_mm_set1_epi32(last_mantissa_place));
    const __m128i least_normal = in_register(_mm_set1_epi32(static_cast<int>(least_normal_scale)));
    const __m128i greatest_normal = in_register(_mm_set1_epi32(static_cast<int>(greatest_normal_scale)));
    // Of a product's bits, those below a float's, and how near a halfway
    // point between two floats they may lie for the product to settle none.
    constexpr std::int64_t half = std::int64_t{1} << (bits_below_float - 1);
    const __m256i below_float = in_register(_mm256_set1_epi64x((std::int64_t{1} << bits_below_float) - 1));
    const __m256i near_half = in_register(_mm256_set1_epi64x(half - static_cast<std::int64_t>(double_error_margin)));
    const __m256i near_width = in_register(_mm256_set1_epi64x(2 * static_cast<std::int64_t>(double_error_margin)));
    const __m128i sign_bit = in_register(_mm_set1_epi32(INT32_MIN));
    while (end - q >= window_bytes && element < row_end) {
        __m512i bytes = _mm512_loadu_si512(q);
        window_marks marks = mark_window(bytes, find);
        unsigned whole = static_cast<unsigned>(_mm_popcnt_u64(marks.ends));
        // A first answer too long for a lane ends the walk before any of
        // the window's steps: where such answers are the usual ones, the
        // plain way takes them, and the lanes cost it little.
        if (whole == 0 || _tzcnt_u64(marks.ends) - _tzcnt_u64(marks.starts) > decimal_lane_bytes)
            break;
        std::ptrdiff_t left = row_end - element;
        unsigned count = whole < decimal_lanes ? whole : decimal_lanes;
        count = static_cast<std::ptrdiff_t>(count) < left ? count : static_cast<unsigned>(left);
        std::uint64_t used_bytes = bytes_of_lanes<decimal_lane_bytes>(count);
        // The answers with a letter four bytes before their end, one bit
        // each in turn, are taken with printf's exponent; the others are
        // placed four bytes further in, and "e+00" written after them.
        std::uint64_t letters = _cvtmask64_u64(
            _mm512_cmpeq_epi8_mask(_mm512_or_si512(bytes, find.space), find.e));
        std::uint64_t with_exponent = _pext_u64(letters << 4, marks.ends);
        std::uint64_t plain_bytes = (_pdep_u64(~with_exponent, lane_starts) * 0xffff) & used_bytes;
        std::uint64_t written = plain_bytes & exponent_places;
        answer_places at = places_of_answers(marks, places, by_lane);
        const __m512i &end_places = at.ends;
        const __m512i &start_places = at.starts;
        __m512i from = _mm512_add_epi8(end_places, before_end);
        from = _mm512_mask_add_epi8(from, plain_bytes, from, exponent_bytes);
        // Bytes before the answer's start, of no lane's answer or of the one
        // before, are 0; the lanes unused are all 0.
        std::uint64_t in_answer = _mm512_mask_cmpge_epi8_mask(used_bytes & ~written, from, start_places);
        __m512i text = _mm512_maskz_permutexvar_epi8(in_answer, from, bytes);
        text = _mm512_mask_mov_epi8(text, written, written_exponent);
        std::uint64_t all = in_answer | written;
        std::uint64_t first = _mm512_mask_cmpeq_epi8_mask(in_answer, from, start_places);
        std::uint64_t digits = _mm512_mask_cmple_epu8_mask(all, _mm512_sub_epi8(text, find.zero), find.nine);
        std::uint64_t points = _mm512_mask_cmpeq_epi8_mask(all, text, find.point);
        std::uint64_t letters_at =
            _mm512_mask_cmpeq_epi8_mask(all, _mm512_or_si512(text, find.space), find.e);
        std::uint64_t minus = _mm512_mask_cmpeq_epi8_mask(all, text, find.minus);
        std::uint64_t signs = minus | _mm512_mask_cmpeq_epi8_mask(all, text, find.plus);
        // Each byte of the form at its place, and no other byte: the letter
        // at 12, a sign first or at 13 alone, points in the mantissa alone,
        // and a lane whose first byte is no answer's first holds an answer
        // too long for it. The two bytes after the exponent's sign can then
        // be digits alone.
        std::uint64_t wrong = (all & ~(digits | points | letters_at | signs)) |
                              (letters_at ^ (letter_places & used_bytes)) |
                              ((signs & ~first) ^ (exponent_sign_places & used_bytes)) |
                              (points & ~mantissa_places) | (in_answer & ~first & lane_starts);
        // At most one point, and a digit at least, in each mantissa: marks
        // past each lane's lowest point, and the guards of lanes with no
        // digit before them.
        std::uint64_t lowest_point = lowest_in_lanes<decimal_lane_bytes>(points);
        wrong |= (points & ~lowest_point) |
                 (lowest_in_lanes<decimal_lane_bytes>(digits & mantissa_places) & lane_guards & used_bytes);
        // The digits before the point moved up over it, each byte from the
        // lane's start to the point taking the byte before it: the digits of
        // the mantissa end at its last place, byte j weighing 10^(11-j), and
        // the exponent's at 15. A lane with no point moves none.
        std::uint64_t no_point = lowest_point & lane_guards;
        std::uint64_t to_point = up_to_lowest<decimal_lane_bytes>(lowest_point, points);
        __m512i values = _mm512_maskz_sub_epi8(digits, text, find.zero);
        values = _mm512_mask_blend_epi8(to_point, values, _mm512_bslli_epi128(values, 1));
        __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi16(0x010a));
        __m512i groups = _mm512_permutexvar_epi32(by_group, _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064)));
        // At most twelve digits: the significand and its products are exact.
        __m256d significand = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm512_castsi512_si128(groups)), _mm256_set1_pd(1e8)),
                          _mm256_mul_pd(_mm256_cvtepi32_pd(_mm512_extracti32x4_epi32(groups, 1)),
                                        _mm256_set1_pd(1e4))),
            _mm256_cvtepi32_pd(_mm512_extracti32x4_epi32(groups, 2)));
        __m128i exponent = _mm512_extracti32x4_epi32(groups, 3);
        // The point's place in each lane, summed over its two halves; a lane
        // with none has its point taken after its last digit.
        __m512i point_place =
            _mm512_sad_epu8(_mm512_maskz_mov_epi8(points | no_point >> (15 - last_mantissa_place), lane_places), zero);
        point_place = _mm512_add_epi64(point_place, _mm512_bsrli_epi128(point_place, 8));
        __m128i point_at = _mm512_castsi512_si128(_mm512_permutexvar_epi32(by_group, point_place));
        // The lanes' signs, one bit each in turn: each lane has one first
        // byte where it is taken.
        __mmask8 negative = static_cast<__mmask8>(_pext_u64(minus, first));
        __mmask8 negative_exponent = static_cast<__mmask8>(_pext_u64(minus, exponent_sign_places & used_bytes));
        exponent = _mm_mask_sub_epi32(exponent, negative_exponent, _mm_setzero_si128(), exponent);
        __m128i scale = _mm_sub_epi32(exponent, _mm_sub_epi32(last_mantissa, point_at));
        // As the double path of decimal_to_float: the nearest double of the
        // power, one product, and a float settled where the product lies far
        // from a halfway point between two floats.
        __mmask8 normal = _mm_cmpge_epi32_mask(scale, least_normal) & _mm_cmple_epi32_mask(scale, greatest_normal);
        unsigned in_lanes = (1u << count) - 1;
        __m128i held_at = _mm_sub_epi32(scale, least_held);
        __mmask8 held = _mm_cmplt_epu32_mask(held_at, powers_held);
        __m512i held_index = _mm512_zextsi256_si512(_mm256_cvtepu32_epi64(held_at));
        __m256d power = _mm512_castpd512_pd256(
            _mm512_mask_blend_pd(_mm512_test_epi64_mask(held_index, upper_held),
                                 _mm512_permutex2var_pd(held_power[0], held_index, held_power[1]),
                                 _mm512_permutex2var_pd(held_power[2], held_index, held_power[3])));
        if ((normal & ~held & in_lanes) != 0)
            power = _mm256_mmask_i32gather_pd(_mm256_setzero_pd(), normal,
                                              _mm_sub_epi32(scale, _mm_set1_epi32(least_power_of_ten)),
                                              double_powers_of_ten, 8);
        __m256d product = _mm256_mul_pd(significand, power);
        __m256i below = _mm256_and_si256(_mm256_castpd_si256(product), below_float);
        __mmask8 far = _mm256_cmpgt_epu64_mask(_mm256_sub_epi64(below, near_half), near_width);
        __m128 value = _mm256_cvtpd_ps(product);
        unsigned settled = normal & far;
        if ((~settled & in_lanes) != 0) {
            // As its exact path, where a halfway point lies too near for
            // the product (as of a short integer times 100), which few
            // windows need: a significand up to 2^24 and a power of ten up
            // to 10^10 are exact floats, and their product or quotient
            // rounds once.
            __m128 exact = _mm256_cvtpd_ps(significand);
            __m128i magnitude = _mm_abs_epi32(scale);
            __mmask8 exact_lanes =
                _mm256_cmple_epu64_mask(_mm256_castpd_si256(significand),
                                        _mm256_castpd_si256(_mm256_set1_pd(static_cast<double>(exact_float_integer)))) &
                _mm_cmple_epu32_mask(magnitude, _mm_set1_epi32(exact_float_power));
            __m128 float_power =
                _mm512_castps512_ps128(_mm512_permutexvar_ps(_mm512_castsi128_si512(magnitude), float_powers));
            __mmask8 down = _mm_cmplt_epi32_mask(scale, _mm_setzero_si128());
            value = _mm_mask_mov_ps(value, exact_lanes,
                                    _mm_mask_div_ps(_mm_mul_ps(exact, float_power), down, exact, float_power));
            settled |= exact_lanes;
        }
        // Rounding to nearest is symmetric: the sign goes on after it.
        __m128i bits = _mm_mask_or_epi32(_mm_castps_si128(value), negative, _mm_castps_si128(value), sign_bit);
        unsigned refused = ~settled & in_lanes;
        // Where the window ends, known from the separators alone, as in the
        // walk of short decimals.
        std::uint64_t end_at = window_end(marks, count);
        unsigned taken = count;
        if (wrong != 0 || refused != 0 || (marks.separators & ~marks.spaces) != 0) {
            unsigned wrong_lane = static_cast<unsigned>(_tzcnt_u64(wrong)) / decimal_lane_bytes;
            taken = answers_taken(marks, count, refused);
            taken = wrong_lane < taken ? wrong_lane : taken;
            if (taken == 0)
                break;
            end_at = window_end(marks, taken);
        }
        _mm_mask_storeu_ps(element, static_cast<__mmask8>((1u << taken) - 1), _mm_castsi128_ps(bits));
        element += taken;
        q += end_at;
        if (taken < count)
            break;
    }
    return {q, element};
}

ROW_EXTREMES_LANES_TARGET echo_batch_keys echo_keys_in_lanes(const float *values, std::uint32_t *tenths,
                                                             std::uint32_t *keys, std::uint32_t *heads,
                                                             std::uint32_t *tails)
{
    const __m512i ten_thousand = _mm512_set1_epi32(static_cast<int>(small_field_tenths));
    const __m512d two_52 = _mm512_set1_pd(4503599627370496.0);
    std::size_t smalls = 0;
    std::uint64_t others = 0;
    for (std::size_t k = 0; k < echo_batch; k += 16) {
        __m512i bits = _mm512_loadu_si512(values + k);
        __m512i magnitude = _mm512_and_si512(bits, _mm512_set1_epi32(0x7fffffff));
        // As tenths_of_small: ten times a float is exact in double, adding
        // 2^52 rounds it half to even, and the tenths are the low halves of
        // the doubles' fraction bits.
        __m512d low = _mm512_add_pd(
            _mm512_mul_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_castsi512_ps(magnitude))), _mm512_set1_pd(10.0)),
            two_52);
        __m512d high = _mm512_add_pd(
            _mm512_mul_pd(_mm512_cvtps_pd(_mm256_castsi256_ps(_mm512_extracti64x4_epi64(magnitude, 1))),
                          _mm512_set1_pd(10.0)),
            two_52);
        __m512i value_tenths = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi64_epi32(_mm512_castpd_si512(low))),
                                                  _mm512_cvtepi64_epi32(_mm512_castpd_si512(high)), 1);
        // As integers, the bits of positive floats order as the floats do,
        // NaN above infinity.
        __mmask16 negative = _mm512_movepi32_mask(bits);
        __mmask16 small = _mm512_cmplt_epu32_mask(magnitude, _mm512_set1_epi32(static_cast<int>(thousand_bits))) &
                          _mm512_cmplt_epu32_mask(value_tenths, ten_thousand);
        __m512i key = _mm512_mask_add_epi32(value_tenths, negative, value_tenths, _mm512_set1_epi32(negative_fields));
        key = _mm512_mask_mov_epi32(_mm512_set1_epi32(static_cast<int>(no_small_field)), small, key);
        // The tenths divided by 10^4, as (tenths * 0xd1b71759) >> 45 for
        // every 32-bit tenths, in the even lanes and the odd ones.
        const __m512i reciprocal = _mm512_set1_epi64(0xd1b71759);
        __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(value_tenths, reciprocal), 45);
        __m512i odd = _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(value_tenths, 32), reciprocal), 45);
        __m512i head = _mm512_or_si512(even, _mm512_slli_epi64(odd, 32));
        __m512i tail = _mm512_sub_epi32(value_tenths, _mm512_mullo_epi32(head, ten_thousand));
        __m512i sign = _mm512_maskz_mov_epi32(negative, ten_thousand);
        __mmask16 in_tail_table = _mm512_cmpeq_epi32_mask(head, _mm512_setzero_si512());
        tail = _mm512_mask_add_epi32(tail, in_tail_table, tail,
                                     _mm512_add_epi32(sign, _mm512_set1_epi32(static_cast<int>(small_fields_at))));
        head = _mm512_add_epi32(head, sign);
        __mmask16 other = _mm512_cmpge_epu32_mask(magnitude, _mm512_set1_epi32(static_cast<int>(ten_million_bits)));
        _mm512_storeu_si512(tenths + k, value_tenths);
        _mm512_storeu_si512(keys + k, key);
        _mm512_storeu_si512(heads + k, _mm512_maskz_mov_epi32(static_cast<__mmask16>(~other), head));
        _mm512_storeu_si512(tails + k, _mm512_mask_mov_epi32(tail, other, _mm512_set1_epi32(-1)));
        smalls += static_cast<std::size_t>(_mm_popcnt_u32(small));
        others |= std::uint64_t{_cvtmask16_u32(other)} << k;
    }
    static_assert(no_echo_tail == 0xffffffff, "a tail of none is all ones");
    static_assert(echo_batch == 64, "a bit of a word for each value of a batch");
    return {smalls, others};
}

#else

bool decimal_lanes_available()
{
    return false;
}

decimal_lanes_run walk_short_decimals_in_lanes(const char *q, const char *, float *element, float *)
{
    return {q, element};
}

decimal_lanes_run walk_decimals_in_lanes(const char *q, const char *, float *element, float *)
{
    return {q, element};
}

echo_batch_keys echo_keys_in_lanes(const float *, std::uint32_t *, std::uint32_t *, std::uint32_t *, std::uint32_t *)
{
    return {0, 0};
}

#endif
