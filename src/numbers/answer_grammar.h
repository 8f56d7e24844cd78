#ifndef ROW_EXTREMES_ANSWER_GRAMMAR_H
#define ROW_EXTREMES_ANSWER_GRAMMAR_H

// What an answer is: the one recogniser of the element's and the
// dimension's grammar, over a range of text. It knows no stream; an answer
// longer than one range is gone on with range by range from where the last
// one left it.

#include <cstddef>
#include <cstdint>

#include "numbers/word_bytes.h"

// The white space that scanf skips before a number: space, \t \n \v \f \r.
struct space_table {
    bool space[256];
};

constexpr space_table make_space_table()
{
    space_table table{};
    for (unsigned c = 0; c < 256; ++c)
        table.space[c] = c == ' ' || (c >= '\t' && c <= '\r');
    return table;
}

// One load a byte: the test runs before every answer.
inline constexpr space_table spaces = make_space_table();

// c is a byte, 0 to 255, or -1 for the end of the text.
inline bool is_space(int c)
{
    return c >= 0 && spaces.space[c];
}

inline bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// The bytes that may end an answer, tested for many at once: those that
// read as a signed byte are at most 0x20, the space and the control bytes
// below it, which hold all white space, and the bytes from 0x80 (DEL, 0x7f,
// is none: it may not end an answer, nor does any answer hold it). No
// answer holds any of them, so the first one after an answer's start is
// where it ends, when it is taken.
constexpr bool is_separator(unsigned char c)
{
    return c <= 0x20 || c >= 0x80;
}

constexpr bool spaces_are_separators()
{
    for (unsigned c = 0; c < 256; ++c)
        if (spaces.space[c] && !is_separator(static_cast<unsigned char>(c)))
            return false;
    return true;
}
static_assert(spaces_are_separators(), "white space ends an answer where a separator is marked");

// The bytes whose separators one call marks.
constexpr std::ptrdiff_t separator_block_bytes = 64;

// A bit for each separator among the 64 bytes at p, the first byte's the
// lowest. Word by word: a byte's low seven bits are below 0x21 where
// taking 0x21 from them, with the top bit set to take any borrow, clears
// the top bit; each byte's mark, moved to its lowest bit, then moves by a
// multiplication to its own bit of the top byte, as no two of the products
// overlap.
inline std::uint64_t separator_marks_in_words(const char *p)
{
    std::uint64_t marks = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t word = load_word(p + 8 * i);
        std::uint64_t from_0x21 = (word | every_byte(0x80)) - every_byte(0x21);
        std::uint64_t tops = (word | ~from_0x21) & every_byte(0x80);
        marks |= (((tops >> 7) * 0x0102040810204080ULL) >> 56) << (8 * i);
    }
    return marks;
}

#if defined(ROW_EXTREMES_SSE2)
// The vector twin: 0x21 taken away with signed saturation leaves the top
// bit set exactly where a signed byte was below 0x21, for the byte mask to
// gather, with no compare.
ROW_EXTREMES_ALWAYS_INLINE std::uint64_t separator_marks_in_vectors(const char *p)
{
    const __m128i above = _mm_set1_epi8(0x21);
    std::uint64_t marks = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
        marks |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_subs_epi8(bytes, above)))} << (16 * i);
    }
    return marks;
}
#endif

// separator_block_bytes readable bytes at p.
template <bool by_vectors>
ROW_EXTREMES_ALWAYS_INLINE std::uint64_t separator_marks(const char *p)
{
#if defined(ROW_EXTREMES_SSE2)
    if (by_vectors)
        return separator_marks_in_vectors(p);
#endif
    return separator_marks_in_words(p);
}

// Both grammars take one optional sign first.
inline bool is_sign(int c)
{
    return c == '+' || c == '-';
}

// The bytes the optional sign of an answer at p takes, 0 or 1, and whether
// it is a minus, as each step that starts an answer reads it.
ROW_EXTREMES_ALWAYS_INLINE std::size_t sign_bytes(const char *p, bool &negative)
{
    unsigned char lead = static_cast<unsigned char>(*p);
    negative = lead == '-';
    return negative || lead == '+';
}

inline int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The letter after a leading 0 that makes the rest hexadecimal, in both
// grammars.
inline bool is_hexadecimal_mark(int c)
{
    return lower(c) == 'x';
}

inline int hex_value(int c)
{
    if (is_digit(c))
        return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

inline int byte_at(const char *p, const char *end)
{
    return p < end ? static_cast<unsigned char>(*p) : -1;
}

// What an answer is, as the recogniser finds it in a range of text.
enum class answer_form : unsigned char {
    decimal,
    hexadecimal,
    infinity,
    nan,
    // The dimension's whole number, in any of its bases.
    integer,
    // It stops being a number before the end of the text: refused.
    not_a_number,
    // It reaches the end of the text and could go on there.
    unfinished,
    // Not a decimal, where only decimals were looked for.
    not_decimal,
};

// Where an unfinished answer stands at the end of its text.
enum class answer_phase : unsigned char {
    mantissa,
    // Just past the exponent's letter: a sign or a digit comes next.
    exponent_letter,
    // Just past the exponent's sign: a digit comes next.
    exponent_sign,
    exponent_digits,
    nan_payload,
    // A few bytes only: a sign, a keyword begun, a 0 that an x may follow.
    head,
};

struct answer_parts {
    answer_form form;
    answer_phase phase;
    bool negative;
    bool hexadecimal_digits;
    // A decimal with more than the 19 significant digits that significand
    // holds: its value needs the full conversion.
    bool truncated;
    // Past the answer; for a refused one, the first byte that cannot go on
    // with it.
    const char *end;
    // The digits and point of the mantissa, after any sign and 0x; for a
    // NaN, the characters in its parentheses, if any.
    const char *mantissa;
    const char *mantissa_end;
    // The exponent's digits, for an unfinished answer that ends in them.
    const char *exponent_digits;
    // The first significant digits, at most 19, of a decimal that is not
    // truncated: its value is significand * 10^(exponent - fraction).
    std::uint64_t significand;
    int fraction;
    // As written, saturated far beyond any float; so far, for an answer
    // unfinished in its exponent's digits.
    long long exponent;
};

// Nineteen digits always fit 64 bits; more go to the full conversion.
constexpr int significand_digits = 19;
// The exponent's digits stop counting here: any sum with a count of digits
// of a text that fits in memory stays far from overflowing 64 bits.
constexpr long long exponent_saturation = 100000000000000000LL;
static_assert(exponent_saturation <= (INT64_MAX - 9) / 10, "the digit after saturation cannot overflow");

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

namespace grammar_steps {

// The digits at p, up to 8 of them, as a number, in one word: no branch
// depends on how many there are (they vary from answer to answer, and such
// branches mispredict). Needs 8 readable bytes at p.
inline int parse_digits_in_word(const char *p, std::uint64_t &value)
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

// In a word of digit values, the other bytes' marks with the first
// cleared where it is the point: the stops, of which the lowest ends the
// mantissa (a second point ends it too).
inline std::uint64_t stops_past_point(std::uint64_t others, bool point)
{
    return point ? others & (others - 1) : others;
}

// The count digits of a word of digit values, 1 to 8 of them, as a number,
// the point at byte point_at, if any, closed up over.
inline std::uint64_t digits_around_point(std::uint64_t values, int point_at, int count)
{
    std::uint64_t before_point = (std::uint64_t{1} << (8 * point_at)) - 1;
    return combine_digits((values & before_point) | ((values >> 8) & ~before_point), count);
}

// What the first word after the sign made of an answer.
enum class word_mantissa : unsigned char {
    // The whole mantissa, which ends inside the word.
    whole,
    // The whole mantissa and after it the exponent as printf writes it, a
    // letter, a sign and two digits, all inside the step: the whole answer.
    whole_with_exponent,
    // The whole mantissa, and no exponent's letter after it: the whole
    // answer too.
    whole_without_exponent,
    // Digits to the end of the step, which go on past it.
    integer_runs_on,
    // Digits and a point, with digits after it to the end of the word and
    // maybe beyond.
    fraction_runs_on,
    // Nothing: another form, or what only the byte steps can settle.
    none,
};

// The sign, digits and point, at most one, in one word after the sign, as
// most answers have them: one step where two runs of digits take two. The
// word is loaded after the sign, at an address chosen without a branch
// (signs come mixed, and a branch on them would mispredict). A mantissa
// that goes on past the word is parsed as far as the word holds it, for the
// runs of digits to go on with: count digits so far, and for a fraction,
// fraction holding the count of them before the point. Needs 9 readable
// bytes at p; parses nothing of hexadecimal and other forms.
ROW_EXTREMES_ALWAYS_INLINE word_mantissa parse_mantissa_in_word(const char *&p, answer_parts &parts, int &count,
                                                                int &fraction)
{
    std::size_t sign = sign_bytes(p, parts.negative);
    std::uint64_t word = load_word(p + sign);
    if (((word & 0xffff) | 0x2000) == ('0' | ('x' << 8)))
        return word_mantissa::none;
    // Digits become the bytes below 10, and the point '.' ^ '0'; the first
    // byte that is not a digit is the point or the stop, and the next one
    // after a point is the stop: a second point ends the answer too.
    std::uint64_t values = word ^ every_byte('0');
    std::uint64_t others = bytes_from_ten(values);
    parts.mantissa = p + sign;
    if (others == 0) {
        parts.significand = combine_digits(values, 8);
        count = 8;
        p += sign + 8;
        return word_mantissa::integer_runs_on;
    }
    int first = lowest_set_byte(others);
    bool point = p[sign + first] == '.';
    // No branch on the point: answers with and without one come mixed.
    std::uint64_t stops = stops_past_point(others, point);
    if (stops == 0) {
        // The point at first, seven digits around it.
        parts.significand = digits_around_point(values, first, 7);
        count = 7;
        fraction = first;
        p += sign + 8;
        return word_mantissa::fraction_runs_on;
    }
    // At most 7, as the stop lies inside the word: every shift below is
    // less than 64. With no point, the point is taken to stand at the stop.
    int length = lowest_set_byte(stops);
    int point_at = point ? first : length;
    count = length - point;
    if (count == 0)
        return word_mantissa::none;
    parts.significand = digits_around_point(values, point_at, count);
    // With no point, point_at is length and count too.
    fraction = count - point_at;
    p += sign + length;
    parts.mantissa_end = p;
    return word_mantissa::whole;
}

#if defined(ROW_EXTREMES_SSE2)
// The sixteen bytes at p with digits as the values 0 to 9.
ROW_EXTREMES_ALWAYS_INLINE __m128i digit_values_vector(const char *p)
{
    return _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi8('0'));
}

// A bit for each of the sixteen values that is not a digit: 118 more, with
// saturation, only the values 0 to 9 stay below 128, the top bit clear.
ROW_EXTREMES_ALWAYS_INLINE unsigned other_marks_vector(__m128i values)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_adds_epu8(values, _mm_set1_epi8(127 - 9))));
}

// What follows a mantissa found whole in the vector, at p: no exponent's
// letter, so the answer ends there; or printf's exponent, where its bytes
// are in the vector already: of after_marks, the marks of the bytes from p
// on that are not digits, the letter, the sign and the byte after the two
// digits are set, the digits' are not. Where the byte after the digits lies
// past the vector, its mark is clear, and the exponent is left to its own
// step, as is any other after the letter.
ROW_EXTREMES_ALWAYS_INLINE word_mantissa after_mantissa_in_vector(const char *&p, unsigned after_marks,
                                                                  answer_parts &parts)
{
    if ((static_cast<unsigned char>(p[0]) | 0x20) != 'e')
        return word_mantissa::whole_without_exponent;
    if ((after_marks & 0x1f) == 0x13 && is_sign(static_cast<unsigned char>(p[1]))) {
        int exponent = (p[2] - '0') * 10 + (p[3] - '0');
        parts.exponent = p[1] == '-' ? -exponent : exponent;
        p += 4;
        return word_mantissa::whole_with_exponent;
    }
    return word_mantissa::whole;
}

// The vector twin of parse_mantissa_in_word, the same in every result: the
// digits of sixteen bytes are found at once and combined in the vector,
// with constants that instructions take from memory. All sixteen bytes are
// looked at, so a mantissa of up to fifteen bytes is found whole, and one
// that goes on past them is parsed as far as they hold it; the answer is
// the same, in fewer steps. Needs 17 readable bytes at p.
ROW_EXTREMES_ALWAYS_INLINE word_mantissa parse_mantissa_in_vector(const char *&p, answer_parts &parts, int &count,
                                                                  int &fraction)
{
    const char *q = p + sign_bytes(p, parts.negative);
    __m128i values = digit_values_vector(q);
    // A bit for each of the sixteen bytes that is not a digit.
    unsigned others = other_marks_vector(values);
    parts.mantissa = q;
    if (others == 0) {
        parts.significand = combine_wide_digits_vector(values, 16, 16);
        count = 16;
        p = q + 16;
        return word_mantissa::integer_runs_on;
    }
    // Counts as wide as an address: they index with no extension.
    std::size_t first = static_cast<std::size_t>(__builtin_ctz(others));
    bool point = q[first] == '.';
    unsigned stops = point ? others & (others - 1) : others;
    if (stops == 0) {
        parts.significand = combine_wide_digits_vector(values, first, 15);
        count = 15;
        fraction = static_cast<int>(first);
        p = q + 16;
        return word_mantissa::fraction_runs_on;
    }
    std::size_t length = static_cast<std::size_t>(__builtin_ctz(stops));
    // 0x is a lone digit before a byte that is not a point: looked for only
    // where the mantissa could be one.
    if (length == 1 && ((static_cast<unsigned char>(q[1]) | 0x20) == 'x' && q[0] == '0'))
        return word_mantissa::none;
    std::size_t point_at = point ? first : length;
    std::size_t digits = length - point;
    if (digits == 0)
        return word_mantissa::none;
    count = static_cast<int>(digits);
    parts.significand = combine_wide_digits_vector(values, point_at, digits);
    fraction = static_cast<int>(digits - point_at);
    p = q + length;
    parts.mantissa_end = p;
    return after_mantissa_in_vector(p, others >> length, parts);
}

// The rest of a fraction that the vector's first step left running on, in
// one more vector: up to eight more digits, and after them the exponent as
// printf writes it where it lies in the vector too: a mantissa of 17 to 24
// bytes with its point in the first sixteen, as %.18e and the shortest
// round-trip doubles write, is taken in two steps, with no run of words and
// no exponent's step after them. Takes nothing where more than eight digits
// follow, or more than 19 significant digits in all, for the runs to go on
// with. Needs 16 readable bytes at p.
ROW_EXTREMES_ALWAYS_INLINE word_mantissa parse_fraction_rest_in_vector(const char *&p, answer_parts &parts, int &count)
{
    // The digits become the values 0 to 9, and no other byte does, by a
    // flip of the bits of '0', not the first step's subtraction: its
    // constant, shared, would be kept in a register that the loop around
    // both needs more.
    __m128i values = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi8('0'));
    unsigned others = other_marks_vector(values);
    if ((others & 0x1ff) == 0)
        return word_mantissa::none;
    int length = __builtin_ctz(others);
    // Past 19 significant digits, the runs set truncated: an answer this
    // step takes never is, which the code after it can count on. Where the
    // count of digits holds no more, neither can their value.
    if (count + length > significand_digits && parts.significand >= powers_of_ten_u64[significand_digits - length])
        return word_mantissa::none;
    parts.significand = parts.significand * powers_of_ten_u64[length] + combine_digits_vector(values, length, length);
    count += length;
    p += length;
    parts.mantissa_end = p;
    return after_mantissa_in_vector(p, others >> length, parts);
}

constexpr bool vector_steps = true;
#else
constexpr bool vector_steps = false;
#endif

// A step found the whole answer: the mantissa and, if any, its exponent.
constexpr bool is_whole_answer(word_mantissa found)
{
    return found == word_mantissa::whole_with_exponent || found == word_mantissa::whole_without_exponent;
}

// The readable bytes the second step takes at the fraction's rest.
constexpr std::ptrdiff_t fraction_rest_step_room = 16;

// The second step where the first took a vector; none in the word form,
// whose runs go on alone.
template <bool by_vectors>
ROW_EXTREMES_ALWAYS_INLINE word_mantissa parse_fraction_rest_step(const char *&p, answer_parts &parts, int &count)
{
#if defined(ROW_EXTREMES_SSE2)
    if (by_vectors)
        return parse_fraction_rest_in_vector(p, parts, count);
#endif
    static_cast<void>(p);
    static_cast<void>(parts);
    static_cast<void>(count);
    return word_mantissa::none;
}

// The readable bytes the first step takes at the answer: a sign and a word,
// or a sign and a vector.
template <bool by_vectors>
constexpr std::ptrdiff_t mantissa_step_room = by_vectors ? 17 : 9;

// The readable bytes both steps take at the answer: the second starts at
// most a sign and sixteen bytes in, where the first left a fraction running.
template <bool by_vectors>
constexpr std::ptrdiff_t answer_steps_room = by_vectors ? mantissa_step_room<true> + fraction_rest_step_room
                                                        : mantissa_step_room<false>;

template <bool by_vectors>
ROW_EXTREMES_ALWAYS_INLINE word_mantissa parse_mantissa_step(const char *&p, answer_parts &parts, int &count,
                                                             int &fraction)
{
#if defined(ROW_EXTREMES_SSE2)
    if (by_vectors)
        return parse_mantissa_in_vector(p, parts, count, fraction);
#endif
    return parse_mantissa_in_word(p, parts, count, fraction);
}

// Parses the run of digits at p, adding them to the significand while it
// holds at most 19 significant digits; count counts them all.
template <bool by_words>
ROW_EXTREMES_ALWAYS_INLINE void parse_digit_run(const char *&p, const char *end, answer_parts &parts, int &count)
{
    if (by_words) {
        while (end - p >= 8) {
            std::uint64_t run;
            int n = parse_digits_in_word(p, run);
            if (n == 0)
                return;
            if (parts.significand < powers_of_ten_u64[significand_digits - n])
                parts.significand = parts.significand * powers_of_ten_u64[n] + run;
            else
                parts.truncated = true;
            p += n;
            count += n;
            if (n < 8)
                return;
        }
    }
    for (; p < end && is_digit(static_cast<unsigned char>(*p)); ++p, ++count) {
        if (parts.significand < powers_of_ten_u64[significand_digits - 1])
            parts.significand = parts.significand * 10 + static_cast<std::uint64_t>(*p - '0');
        else
            parts.truncated = true;
    }
}

inline answer_parts &finish_parts(answer_parts &parts, answer_form form, const char *end)
{
    parts.form = form;
    parts.end = end;
    return parts;
}

inline answer_parts &unfinished_parts(answer_parts &parts, answer_phase phase, const char *end)
{
    parts.phase = phase;
    return finish_parts(parts, answer_form::unfinished, end);
}

// The exponent after its letter, at p: an optional sign and at least one
// digit. false when the answer ends here refused or unfinished, parts
// saying which. by_words: a sign and two digits, the form printf writes,
// are parsed in one step.
template <bool by_words>
ROW_EXTREMES_ALWAYS_INLINE bool parse_exponent(const char *&p, const char *end, bool final, answer_parts &parts)
{
    if (by_words && end - p >= 4) {
        unsigned char sign = static_cast<unsigned char>(p[0]);
        unsigned tens = static_cast<unsigned char>(p[1]) - unsigned{'0'};
        unsigned ones = static_cast<unsigned char>(p[2]) - unsigned{'0'};
        unsigned after = static_cast<unsigned char>(p[3]) - unsigned{'0'};
        if (is_sign(sign) && tens < 10 && ones < 10 && after >= 10) {
            long long exponent = tens * 10 + ones;
            parts.exponent_digits = p + 1;
            parts.exponent = sign == '-' ? -exponent : exponent;
            p += 3;
            return true;
        }
    }
    int c = byte_at(p, end);
    bool negative = c == '-';
    if (is_sign(c))
        c = byte_at(++p, end);
    if (c < 0 && !final) {
        // p is past the letter, or past the sign after it.
        unfinished_parts(parts, is_sign(static_cast<unsigned char>(p[-1])) ? answer_phase::exponent_sign
                                                                            : answer_phase::exponent_letter,
                         end);
        return false;
    }
    if (!is_digit(c)) {
        finish_parts(parts, answer_form::not_a_number, p);
        return false;
    }
    parts.exponent_digits = p;
    long long exponent = 0;
    for (; is_digit(c); c = byte_at(++p, end))
        if (exponent < exponent_saturation)
            exponent = exponent * 10 + (c - '0');
    if (c < 0 && !final) {
        parts.exponent = negative ? -exponent : exponent;
        unfinished_parts(parts, answer_phase::exponent_digits, end);
        return false;
    }
    parts.exponent = negative ? -exponent : exponent;
    return true;
}

// Everything but a decimal: inf, infinity, nan, nan(chars), hexadecimal,
// and what is not a number. p is past the sign.
answer_parts recognise_other_answer(const char *p, const char *end, bool final, bool negative);

} // namespace grammar_steps

// What a caller of recognise_answer knows to be readable from the answer's
// start: nothing, the first step's room, or both steps' room.
enum class known_room {
    none,
    first_step,
    both_steps,
};

// The one place that says what an element's answer is, in the text from p,
// which is past the white space before it, to end, with p < end: an
// optional sign, then digits with at most one point and an optional
// exponent ("e", a sign, at least one digit), or hexadecimal ("0x", digits
// and point, "p" exponent), inf, infinity, nan or nan(chars), letters in
// either case. An answer ends at the first byte that cannot continue it; a
// second point ends it too. A text that only starts a number ("1e", "0x", a
// lone sign) is not a number. final: nothing follows end; otherwise an
// answer that reaches end is unfinished, as more may follow. by_words: the
// mantissa is parsed eight bytes at a time where it can be, the same rule in
// fewer steps; the byte form is kept to test it against. decimals_only: any
// other form is only said to be not_decimal, for a caller that converts
// decimals alone and leaves the rest to a full look. by_vectors: the first
// step takes sixteen bytes in a vector, where SSE2 is, and a fraction that
// runs on past them a second; the word form is kept to test it against.
// room: what the caller knows to lie before end, so that no step looks.
template <bool by_words, bool decimals_only = false, bool by_vectors = by_words && grammar_steps::vector_steps>
ROW_EXTREMES_ALWAYS_INLINE answer_parts recognise_answer(const char *p, const char *end, bool final,
                                                         known_room room = known_room::none)
{
    using namespace grammar_steps;
    answer_parts parts;
    parts.hexadecimal_digits = false;
    parts.truncated = false;
    parts.exponent = 0;
    parts.significand = 0;
    parts.mantissa = parts.mantissa_end = p;
    const char *q = p;
    int count = 0;
    int fraction = 0;
    // The sign, and what the first word or vector after it holds of the
    // mantissa: the whole of the common answer.
    constexpr bool vectors = by_vectors && vector_steps;
    word_mantissa in_word = by_words && (room != known_room::none || end - q >= mantissa_step_room<vectors>)
                                ? parse_mantissa_step<vectors>(q, parts, count, fraction)
                                : word_mantissa::none;
    if (is_whole_answer(in_word)) {
        parts.fraction = fraction;
        return finish_parts(parts, answer_form::decimal, q);
    }
    if (vectors && in_word == word_mantissa::fraction_runs_on &&
        (room == known_room::both_steps || end - q >= fraction_rest_step_room)) {
        // fraction counts the digits before the point.
        int before = fraction;
        word_mantissa rest = parse_fraction_rest_step<vectors>(q, parts, count);
        if (rest != word_mantissa::none) {
            fraction = count - before;
            if (is_whole_answer(rest)) {
                parts.fraction = fraction;
                return finish_parts(parts, answer_form::decimal, q);
            }
            in_word = rest;
        }
    }
    if (in_word != word_mantissa::whole) {
        if (in_word == word_mantissa::none) {
            int c = static_cast<unsigned char>(*q);
            parts.negative = c == '-';
            q += is_sign(c);
            c = byte_at(q, end);
            if (!is_digit(c) && c != '.')
                return decimals_only ? finish_parts(parts, answer_form::not_decimal, q)
                                     : recognise_other_answer(q, end, final, parts.negative);
            if (c == '0') {
                int x = byte_at(q + 1, end);
                if (is_hexadecimal_mark(x))
                    return decimals_only ? finish_parts(parts, answer_form::not_decimal, q)
                                         : recognise_other_answer(q, end, final, parts.negative);
                if (x < 0 && !final) {
                    parts.mantissa = q;
                    parts.mantissa_end = end;
                    return unfinished_parts(parts, answer_phase::head, end);
                }
            }
            parts.mantissa = q;
        }
        bool in_fraction = in_word == word_mantissa::fraction_runs_on;
        // The digits before the point.
        int before = fraction;
        if (!in_fraction) {
            parse_digit_run<by_words>(q, end, parts, count);
            int c = byte_at(q, end);
            if (c < 0 && !final) {
                parts.mantissa_end = end;
                return unfinished_parts(parts, answer_phase::mantissa, end);
            }
            in_fraction = c == '.';
            q += in_fraction;
            before = count;
        }
        if (in_fraction) {
            parse_digit_run<by_words>(q, end, parts, count);
            fraction = count - before;
            if (q == end && !final) {
                parts.mantissa_end = end;
                return unfinished_parts(parts, answer_phase::mantissa, end);
            }
        }
        if (count == 0)
            return finish_parts(parts, answer_form::not_a_number, q);
        parts.mantissa_end = q;
    }
    parts.fraction = fraction;
    // Either case of the letter, and no other byte, has 'e' once 0x20 is set.
    // The word holds the byte after a mantissa parsed whole.
    if (((in_word == word_mantissa::whole ? static_cast<unsigned char>(*q) : byte_at(q, end)) | 0x20) == 'e' &&
        !parse_exponent<by_words>(++q, end, final, parts))
        return parts;
    return finish_parts(parts, answer_form::decimal, q);
}

// The commonest answer, the numbers that programs write with a few
// decimals, in one step: the first step of recognise_answer, where it finds
// the whole mantissa (an optional sign, then at most seven bytes of digits
// and one point, at least one digit, ended inside the eight bytes after the
// sign) and white space after it. Whatever else it finds, it takes nothing,
// and recognise_answer settles it. by_vectors as for recognise_answer;
// short_decimal_room readable bytes at p.
struct short_decimal {
    bool taken;
    // Past the answer, where taken.
    const char *end;
    // Below 10^7, so an exact float.
    std::uint32_t significand;
    // The digits after the point: the value is significand / 10^fraction.
    int fraction;
    bool negative;
};

constexpr std::ptrdiff_t short_decimal_room = grammar_steps::mantissa_step_room<grammar_steps::vector_steps>;
// The most bytes a short decimal takes with the white space after it: a
// sign, seven bytes and the one.
constexpr std::ptrdiff_t short_decimal_span = 9;

namespace grammar_steps {

#if defined(ROW_EXTREMES_SSE2)
// The short form in a vector: the word step's rule over the first eight
// bytes after the sign, with fewer tests, as white space must follow the
// mantissa, and 0x, a second point and a mantissa that runs on all end in a
// byte that is not white space, so none needs a test of its own. Needs 17
// readable bytes at p.
ROW_EXTREMES_ALWAYS_INLINE short_decimal short_decimal_in_vector(const char *p)
{
    short_decimal found;
    const char *q = p + sign_bytes(p, found.negative);
    __m128i values = digit_values_vector(q);
    // A bit for each byte that is not a digit, and one at the ninth byte,
    // past the longest mantissa taken, and one past the sixteenth: never
    // none, not even past a point at the ninth byte, so no count of bits is
    // made of nothing, and no byte is looked at past the room. In a word as
    // wide as an address: the counts index without an extension.
    std::uint64_t others = std::uint64_t{other_marks_vector(values)} | 0x10100;
    std::size_t first = lowest_set_bit(others);
    // Branches, not selects, on the point: each side is shorter alone.
    if (q[first] == '.') {
        std::size_t length = lowest_set_bit(others & (others - 1));
        // A point and 1 to 6 digits: length - 2 wraps where there is none.
        found.taken = length - 2 < 6 && is_space(static_cast<unsigned char>(q[length]));
        found.end = q + length;
        if (found.taken) {
            found.significand = combine_digits_vector(values, first, length - 1);
            found.fraction = static_cast<int>(length - 1 - first);
        }
        return found;
    }
    // 1 to 7 digits: first - 1 wraps where there is none.
    found.taken = first - 1 < 7 && is_space(static_cast<unsigned char>(q[first]));
    found.end = q + first;
    if (found.taken) {
        found.significand = combine_digits_vector(values, first, first);
        found.fraction = 0;
    }
    return found;
}
#endif

} // namespace grammar_steps

template <bool by_vectors = grammar_steps::vector_steps>
ROW_EXTREMES_ALWAYS_INLINE short_decimal recognise_short_decimal(const char *p)
{
    using namespace grammar_steps;
#if defined(ROW_EXTREMES_SSE2)
    if (by_vectors)
        return short_decimal_in_vector(p);
#endif
    static_assert(mantissa_step_room<false> <= short_decimal_room, "the room of either form");
    answer_parts parts;
    // Left as it is where the step finds another form.
    parts.significand = 0;
    const char *q = p;
    int count = 0;
    int fraction = 0;
    // Past the mantissa, the byte after it, inside the step's room. What
    // the word step takes whole lies in the eight bytes after the sign,
    // whose seven digits at most are an exact float.
    bool whole = parse_mantissa_in_word(q, parts, count, fraction) == word_mantissa::whole;
    short_decimal found;
    found.taken = whole && is_space(static_cast<unsigned char>(*q));
    found.end = q;
    found.significand = static_cast<std::uint32_t>(parts.significand);
    found.fraction = fraction;
    found.negative = parts.negative;
    return found;
}

// --- answers longer than one range of text -------------------------------

// A float is settled by its first 113 significant decimal digits and by
// whether any nonzero digit follows; 200 leaves room.
constexpr int decimal_digits_kept = 200;
// 24 significant bits fit in 7 hexadecimal digits; the rest only tells how
// to round.
constexpr int hex_digits_kept = 20;
constexpr int nan_payload_kept = 64;

// The significant digits of a mantissa of any length that decide its float,
// in fixed space, gathered as the mantissa goes past.
struct deciding_digits {
    char digits[decimal_digits_kept];
    int count;
    int capacity;
    // Powers of the base, 10 or 16, that the kept digits, read as a whole
    // number, are multiplied by: dropped digits before the point raise it,
    // digits kept or zeros passed after the point lower it. Saturated at
    // scale_saturation, which no text that fits in memory reaches.
    long long scale;
    // A nonzero digit was dropped after the kept ones.
    bool truncated;
    bool point;
    bool any_digit;
};

constexpr long long scale_saturation = 1000000000000000000LL;
// A hexadecimal digit is 4 powers of 2: the scale of one, four times over,
// plus any exponent, stays inside 64 bits.
static_assert(4 * scale_saturation + 10 * exponent_saturation <= INT64_MAX,
              "the scale and the exponent add up without overflow");

void start_digits(deciding_digits &digits, bool hexadecimal);
// The digits and point at most one, from p to end, of a mantissa that has
// none before them or whose earlier ones went into digits; p to end holds
// nothing else.
void add_mantissa(deciding_digits &digits, const char *p, const char *end);

// What the ranges so far made of an answer that runs on past them.
struct answer_progress {
    answer_phase phase;
    bool negative;
    bool hexadecimal;
    bool exponent_negative;
    long long exponent;
    deciding_digits digits;
    char payload[nan_payload_kept];
    int payload_length;
};

// The progress of the answer that parts found unfinished in text up to end,
// in any phase but head: to go on with at the next range.
void start_progress(answer_progress &progress, const answer_parts &parts, const char *end);

// Goes on with the answer over the next range p to end, by the grammar of
// recognise_answer: unfinished when the answer reaches end and final is
// false, as more may follow; otherwise decimal, hexadecimal, nan or
// not_a_number, with p past the answer or at the first byte that cannot go
// on with it.
answer_form continue_answer(answer_progress &progress, const char *&p, const char *end, bool final);

// --- the dimension --------------------------------------------------------

// Where a dimension stands, from one range of text to the next.
enum class dimension_phase : unsigned char {
    sign,
    first_digit,
    // After a leading 0, which an x may follow.
    zero,
    // After 0x: a hexadecimal digit must follow.
    hexadecimal_mark,
    digits,
};

// The value at which the dimension's digits stop counting, far beyond any
// dimension a matrix can have.
constexpr std::uint64_t dimension_saturation = std::uint64_t{1} << 40;

struct dimension_parts {
    answer_form form;
    dimension_phase phase;
    bool negative;
    bool any_digit;
    // As scanf's "%i" reads it: 16 after 0x, 8 after another leading 0,
    // else 10.
    int base;
    // Saturated at dimension_saturation.
    std::uint64_t magnitude;
};

dimension_parts start_dimension();

// The dimension's grammar, as scanf's "%i" has it, with the element's sign,
// 0x and rule that a text that only starts a number ("0x", a lone sign) is
// none: an optional sign, then 0x and hexadecimal digits, or 0 and octal
// digits, or decimal digits. The text starts past the same white space,
// is_space, as an element's. Goes on from where parts stand over p to end;
// p stops past the answer or at the first byte that cannot go on with it.
// Unless final, an answer that reaches end is unfinished, and goes on at the
// next range from where parts then stand.
void recognise_dimension(dimension_parts &parts, const char *&p, const char *end, bool final);

#endif
