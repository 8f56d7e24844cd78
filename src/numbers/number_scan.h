#ifndef ROW_EXTREMES_NUMBER_SCAN_H
#define ROW_EXTREMES_NUMBER_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "streams/text_streams.h"
#include "numbers/word_bytes.h"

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

// c is a byte, 0 to 255, or -1 for the end of the input.
inline bool is_space(int c)
{
    return c >= 0 && spaces.space[c];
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

inline int byte_at(const char *p, const char *end)
{
    return p < end ? static_cast<unsigned char>(*p) : -1;
}

inline int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// What an answer is, as the one recogniser finds it in a range of text.
enum class answer_form : unsigned char {
    decimal,
    hexadecimal,
    infinity,
    nan,
    // Not a number: it stops being one before end.
    wrong,
    // It reaches the end of the text and could go on there.
    unfinished,
    // Not a decimal, where only decimals were looked for.
    not_decimal,
};

// Where an unfinished answer stands at the end of its text.
enum class answer_phase : unsigned char {
    mantissa,
    exponent_digits,
    nan_payload,
    other,
};

struct answer_parts {
    answer_form form;
    answer_phase phase;
    bool negative;
    bool hexadecimal_digits;
    // A decimal whose significant digits, at most 19, all went into
    // significand: its value is significand * 10^(exponent - fraction).
    bool exact;
    // Past the answer; for a wrong one, the first byte it could not take.
    const char *end;
    // The digits and point of the mantissa, after any sign and 0x; for a
    // NaN, the characters in its parentheses, if any.
    const char *mantissa;
    const char *mantissa_end;
    // The exponent's digits, for an unfinished answer that ends in them.
    const char *exponent_digits;
    std::uint64_t significand;
    int fraction;
    // As written, saturated far beyond any float.
    long long exponent;
};

// Nineteen digits always fit 64 bits; more go to the full conversion.
constexpr int significand_digits = 19;
// Saturating the exponent's digits here keeps any sum with a count of digits
// of the input far from overflowing.
constexpr long long exponent_saturation = 1000000000000000LL;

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

// What the first word after the sign made of an answer.
enum class word_mantissa : unsigned char {
    // The whole mantissa, which ends inside the word.
    taken,
    // Eight digits, which go on past the word.
    integer_runs_on,
    // Digits and a point, with digits after it to the end of the word and
    // maybe beyond.
    fraction_runs_on,
    // Nothing: another form, or what only the full look can settle.
    none,
};

// The sign, digits and point, at most one, in one word after the sign, as
// most answers have them: one step where two runs of digits take two. The
// word is loaded after the sign, at an address chosen without a branch
// (signs come mixed, and a branch on them would mispredict). A mantissa
// that goes on past the word is taken as far as the word holds it, for the
// runs of digits to go on with: count digits so far, and for a fraction,
// fraction holding the count of them before the point. Needs 9 readable
// bytes at p; takes nothing from hexadecimal and other forms.
ROW_EXTREMES_ALWAYS_INLINE word_mantissa take_mantissa_in_word(const char *&p, answer_parts &parts, int &count,
                                                               int &fraction)
{
    unsigned char lead = static_cast<unsigned char>(*p);
    parts.negative = lead == '-';
    std::size_t sign = parts.negative || lead == '+';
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
    std::uint64_t stops = point ? others & (others - 1) : others;
    if (stops == 0) {
        // The point at first, seven digits around it.
        std::uint64_t before_point = (std::uint64_t{1} << (8 * first)) - 1;
        parts.significand = combine_digits((values & before_point) | ((values >> 8) & ~before_point), 7);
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
    // The digits close up over the point.
    std::uint64_t before_point = (std::uint64_t{1} << (8 * point_at)) - 1;
    std::uint64_t digits = combine_digits((values & before_point) | ((values >> 8) & ~before_point), count);
    parts.significand = digits;
    // With no point, point_at is length and count too.
    fraction = count - point_at;
    p += sign + length;
    parts.mantissa_end = p;
    return word_mantissa::taken;
}

// Takes the run of digits at p, adding them to the significand while it
// holds at most 19 significant digits; count counts them all.
template <bool by_words>
ROW_EXTREMES_ALWAYS_INLINE void take_digit_run(const char *&p, const char *end, answer_parts &parts, int &count)
{
    if (by_words) {
        while (end - p >= 8) {
            std::uint64_t run;
            int n = take_digits_in_word(p, run);
            if (n == 0)
                return;
            if (parts.significand < powers_of_ten_u64[significand_digits - n])
                parts.significand = parts.significand * powers_of_ten_u64[n] + run;
            else
                parts.exact = false;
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
            parts.exact = false;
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
// digit. false when the answer ends here as wrong or unfinished, parts
// saying which. by_words: a sign and two digits, the form printf writes,
// are taken in one step.
template <bool by_words>
ROW_EXTREMES_ALWAYS_INLINE bool take_exponent(const char *&p, const char *end, bool final, answer_parts &parts)
{
    if (by_words && end - p >= 4) {
        unsigned char sign = static_cast<unsigned char>(p[0]);
        unsigned tens = static_cast<unsigned char>(p[1]) - unsigned{'0'};
        unsigned ones = static_cast<unsigned char>(p[2]) - unsigned{'0'};
        unsigned after = static_cast<unsigned char>(p[3]) - unsigned{'0'};
        if ((sign == '+' || sign == '-') && tens < 10 && ones < 10 && after >= 10) {
            long long exponent = tens * 10 + ones;
            parts.exponent_digits = p + 1;
            parts.exponent = sign == '-' ? -exponent : exponent;
            p += 3;
            return true;
        }
    }
    int c = byte_at(p, end);
    bool negative = c == '-';
    if (c == '-' || c == '+')
        c = byte_at(++p, end);
    if (c < 0 && !final) {
        unfinished_parts(parts, answer_phase::other, end);
        return false;
    }
    if (!is_digit(c)) {
        finish_parts(parts, answer_form::wrong, p);
        return false;
    }
    parts.exponent_digits = p;
    long long exponent = 0;
    for (; is_digit(c); c = byte_at(++p, end))
        if (exponent < exponent_saturation)
            exponent = exponent * 10 + (c - '0');
    if (c < 0 && !final) {
        unfinished_parts(parts, answer_phase::exponent_digits, end);
        return false;
    }
    parts.exponent = negative ? -exponent : exponent;
    return true;
}

// Everything but a decimal: inf, infinity, nan, nan(chars), hexadecimal,
// and what is not a number. p is past the sign.
answer_parts recognise_other_answer(const char *p, const char *end, bool final, bool negative);

// The one place that says what an answer is, in the text from p, which is
// past the white space before it, to end, with p < end: an optional sign,
// then digits with at most one point and an optional exponent ("e", a sign,
// at least one digit), or hexadecimal ("0x", digits and point, "p" exponent), inf,
// infinity, nan or nan(chars), letters in either case. An answer ends at
// the first byte that cannot continue it; a second point ends it too. A text
// that only starts a number ("1e", "0x", a lone sign) is wrong. final: the
// input ends at end; otherwise an answer that reaches end is unfinished,
// as more may follow. by_words: the mantissa is taken eight bytes at a time
// where it can be, the same rule in fewer steps; the byte form is kept to
// test it against. decimals_only: any other form is only said to be
// not_decimal, for a caller that takes decimals alone and leaves the rest
// to a full look.
template <bool by_words, bool decimals_only = false>
ROW_EXTREMES_ALWAYS_INLINE answer_parts recognise_answer(const char *p, const char *end, bool final)
{
    answer_parts parts;
    parts.hexadecimal_digits = false;
    parts.exact = true;
    parts.exponent = 0;
    parts.significand = 0;
    parts.mantissa = parts.mantissa_end = p;
    const char *q = p;
    int count = 0;
    int fraction = 0;
    // The sign, and what the first word after it holds of the mantissa: the
    // whole of the common answer.
    word_mantissa in_word =
        by_words && end - q >= 9 ? take_mantissa_in_word(q, parts, count, fraction) : word_mantissa::none;
    if (in_word != word_mantissa::taken) {
        if (in_word == word_mantissa::none) {
            int c = static_cast<unsigned char>(*q);
            parts.negative = c == '-';
            q += c == '-' || c == '+';
            c = byte_at(q, end);
            if (!is_digit(c) && c != '.')
                return decimals_only ? finish_parts(parts, answer_form::not_decimal, q)
                                     : recognise_other_answer(q, end, final, parts.negative);
            if (c == '0') {
                int x = lower(byte_at(q + 1, end));
                if (x == 'x')
                    return decimals_only ? finish_parts(parts, answer_form::not_decimal, q)
                                         : recognise_other_answer(q, end, final, parts.negative);
                if (x < 0 && !final) {
                    parts.mantissa = q;
                    parts.mantissa_end = end;
                    return unfinished_parts(parts, answer_phase::mantissa, end);
                }
            }
            parts.mantissa = q;
        }
        bool in_fraction = in_word == word_mantissa::fraction_runs_on;
        // The digits before the point.
        int before = fraction;
        if (!in_fraction) {
            take_digit_run<by_words>(q, end, parts, count);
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
            take_digit_run<by_words>(q, end, parts, count);
            fraction = count - before;
            if (q == end && !final) {
                parts.mantissa_end = end;
                return unfinished_parts(parts, answer_phase::mantissa, end);
            }
        }
        if (count == 0)
            return finish_parts(parts, answer_form::wrong, q);
        parts.mantissa_end = q;
    }
    parts.fraction = fraction;
    // Either case of the letter, and no other byte, has 'e' once 0x20 is set.
    // The word holds the byte after a mantissa taken whole.
    if (((in_word == word_mantissa::taken ? static_cast<unsigned char>(*q) : byte_at(q, end)) | 0x20) == 'e' &&
        !take_exponent<by_words>(++q, end, final, parts))
        return parts;
    return finish_parts(parts, answer_form::decimal, q);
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
ROW_EXTREMES_ALWAYS_INLINE bool decimal_to_float(const answer_parts &parts, float &value)
{
    // Both the significand and the power of ten are exact floats: their
    // quotient or product, rounded once, is the correctly rounded value.
    long long scale = parts.exponent - parts.fraction;
    if (parts.significand <= exact_float_integer &&
        static_cast<unsigned long long>(scale + exact_float_power) <= 2 * exact_float_power) {
        float significand = static_cast<float>(static_cast<std::int32_t>(parts.significand));
        float magnitude = scale < 0 ? significand / float_powers_of_ten[-scale] : significand * float_powers_of_ten[scale];
        value = with_sign(magnitude, parts.negative);
        return true;
    }
    if (parts.significand == 0) {
        value = with_sign(0.0f, parts.negative);
        return true;
    }
    unsigned long long power = static_cast<unsigned long long>(parts.exponent - parts.fraction - least_power_of_ten);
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
    // Room for the longest answer taken in one word, so that the one space
    // between answers, as a rule, is passed without a check for the end.
    if (end - p < 16)
        return false;
    p += is_space(static_cast<unsigned char>(*p));
    while (is_space(static_cast<unsigned char>(*p)))
        if (++p == end)
            return false;
    answer_parts parts = recognise_answer<true, true>(p, end, false);
    if (parts.form != answer_form::decimal || !parts.exact || !decimal_to_float(parts, value))
        return false;
    p = parts.end;
    return true;
}

// One answer: from the buffer as it stands where it can be, else by the
// full scan, which may read. An element is read the same way, the first
// step for many answers at once.
inline float_answer scan_float(text_input &in)
{
    const char *p = in.next();
    float_answer answer;
    bool buffered = scan_buffered_decimal(p, in.end(), answer.value);
    in.consume_to(p);
    if (!buffered)
        return scan_float_in_full(in);
    answer.status = scan_status::ok;
    answer.text.length = 0;
    answer.text.cut = false;
    return answer;
}

// Extends the text up to the next white space, so a message can quote the
// whole of a wrong answer, or its first bytes and that it goes on. Typed
// input is taken only as far as it is buffered: a message never waits for
// typing.
void take_rest_of_answer(text_input &in, answer_text &text, bool may_read);

#endif
