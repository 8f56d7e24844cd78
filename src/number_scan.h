#ifndef ROW_EXTREMES_NUMBER_SCAN_H
#define ROW_EXTREMES_NUMBER_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console.h"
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

// The white space that scanf skips before a number: space, \t \n \v \f \r.
inline bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr float powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};

inline float with_sign(float magnitude, bool negative)
{
    // The sign goes in as a bit: a branch on it would mispredict half the time.
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    bits |= static_cast<std::uint32_t>(negative) << 31;
    std::memcpy(&magnitude, &bits, sizeof bits);
    return magnitude;
}

// An answer of an optional sign and up to 8 digits and points, followed by
// white space, read as one word of eight bytes: no branch depends on how many
// digits there are (they vary from answer to answer, and such branches
// mispredict), and the start of the next answer is known after a few steps.
// Needs 10 readable bytes at p; false where the answer is anything else.
inline bool scan_word_decimal(const char *&p, float &value)
{
    // The sign is found in the word itself: a separate load of it would make
    // every answer wait for one more load before the next could start.
    std::uint64_t first, ninth = static_cast<unsigned char>(p[8]);
    std::memcpy(&first, p, 8);
    unsigned char lead = static_cast<unsigned char>(first);
    bool negative = lead == '-';
    bool sign = negative || lead == '+';
    std::uint64_t keep_sign = static_cast<std::uint64_t>(sign) - 1;
    std::uint64_t word = (first & keep_sign) | (((first >> 8) | (ninth << 56)) & ~keep_sign);
    const char *body = p + sign;
    std::uint64_t values = word ^ every_byte('0');
    // A digit has a clear high nibble, and a low nibble that stays below 16
    // when 6 is added.
    std::uint64_t not_digit = (values & every_byte(0xf0)) | (((values & every_byte(0x0f)) + every_byte(6)) & every_byte(0x10));
    std::uint64_t points = zero_bytes(word ^ every_byte('.'));
    std::uint64_t stops = ~(zero_bytes(not_digit) | points) & every_byte(0x80);
    if (stops == 0)
        return false;
    int length = lowest_set_byte(stops);
    unsigned char stop = static_cast<unsigned char>(body[length]);
    if (!is_space(stop))
        return false;
    // Bytes below the stop, and the point among them, if any.
    std::uint64_t below = length ? ~0ULL >> (64 - 8 * length) : 0;
    points &= below;
    if (points & (points - 1))
        return false;
    int point = points ? lowest_set_byte(points) : length;
    int count = length - (points != 0);
    if (count == 0)
        return false;
    // The digits close up over the point, move to the high bytes with zeros
    // before them, and are combined in pairs, fours and then eight.
    std::uint64_t before_point = point ? ~0ULL >> (64 - 8 * point) : 0;
    std::uint64_t digits = (values & before_point) | ((values >> 8) & ~before_point);
    digits <<= 8 * (8 - count);
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000ff000000ffULL) * (100 + (1000000ULL << 32))) +
              (((digits >> 16) & 0x000000ff000000ffULL) * (1 + (10000ULL << 32)))) >>
             32;
    if (digits > (1u << 24))
        return false;
    int fraction = points ? length - point - 1 : 0;
    value = with_sign(static_cast<float>(digits) / powers_of_ten[fraction], negative);
    p = body + length;
    return true;
}

} // namespace scan_detail

// Most answers are short plain decimals lying whole in the buffer. With at
// most 9 digits, a value up to 2^24 and a power of ten up to 10^9 are exact
// floats, so one division rounds exactly as the C library would. Anything
// else is left untouched for the full scan.
// p moves past the white space before the answer, and past the answer when
// it is taken.
inline bool scan_short_decimal(const char *&p, const char *end, float &value)
{
    using namespace scan_detail;
    while (p < end && is_space(static_cast<unsigned char>(*p)))
        ++p;
    if (p == end)
        return false;
    if (end - p >= 10 && little_endian() && scan_word_decimal(p, value))
        return true;
    const char *q = p;
    bool negative = *q == '-';
    q += *q == '-' || *q == '+';
    const char *first = q;
    std::uint32_t digits = 0;
    while (q < end && *q >= '0' && *q <= '9' && q - first < 10)
        digits = digits * 10 + static_cast<std::uint32_t>(*q++ - '0');
    std::ptrdiff_t whole = q - first;
    std::ptrdiff_t fraction = 0;
    bool point = q < end && *q == '.';
    if (point) {
        first = ++q;
        while (q < end && *q >= '0' && *q <= '9' && q - first < 10)
            digits = digits * 10 + static_cast<std::uint32_t>(*q++ - '0');
        fraction = q - first;
    }
    // At the end of the buffer the answer may go on in the next block.
    if (q == end || whole + fraction == 0 || whole + fraction > 9 || *q == 'e' || *q == 'E' || *q == '.' ||
        (*q >= '0' && *q <= '9') || digits > (1u << 24))
        return false;
    if ((*q == 'x' || *q == 'X') && whole == 1 && !point && q[-1] == '0')
        return false;
    value = with_sign(static_cast<float>(digits) / powers_of_ten[fraction], negative);
    p = q;
    return true;
}

// Inline, so that the common answer costs no call.
inline float_answer scan_float(text_input &in)
{
    const char *p = in.data.data() + in.position;
    float_answer answer;
    bool taken = scan_short_decimal(p, in.data.data() + in.length, answer.value);
    in.position = static_cast<std::size_t>(p - in.data.data());
    if (!taken)
        return scan_float_in_full(in);
    answer.status = scan_status::ok;
    answer.text.length = 0;
    answer.text.cut = false;
    return answer;
}

// Extends the text with what stays buffered up to the next white space, so a
// message can quote the whole of a wrong answer without waiting for input.
void take_rest_of_word(text_input &in, answer_text &text);

#endif
