#include "number_scan.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "text_streams.h"

namespace {

using scan_detail::is_digit;
using scan_detail::is_space;

// A float is settled by its first 113 significant decimal digits and by
// whether any nonzero digit follows; 200 leaves room, and keeps long
// answers in fixed space.
constexpr int decimal_digits_kept = 200;
// 24 significant bits fit in 7 hexadecimal digits; the rest only tells how
// to round, and a nonzero rest is kept as one more digit.
constexpr int hex_digits_kept = 20;
// Any exponent beyond this gives infinity or zero for the digits kept.
constexpr long long exponent_limit = 100000;
// Saturating the exponent's own digits here keeps the sum with a scale that
// counts digits of the input from overflowing.
constexpr long long exponent_digits_limit = 1000000000000000LL;
constexpr int nan_payload_kept = 64;

int hex_value(int c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

void keep(answer_text &text, int c)
{
    if (text.length < answer_text_capacity)
        text.bytes[text.length++] = static_cast<char>(c);
    else
        text.cut = true;
}

// Takes the byte just peeked and peeks the next one.
int take(text_input &in, answer_text &text, int c)
{
    keep(text, c);
    ++in.position;
    return peek_input(in);
}

int skip_space(text_input &in)
{
    int c = peek_input(in);
    while (is_space(c)) {
        ++in.position;
        c = peek_input(in);
    }
    return c;
}

scan_status end_status(const text_input &in)
{
    return in.error ? scan_status::read_failed : scan_status::ended;
}

// A read error inside an answer spoils it even where the digits so far
// would parse, and is what is wrong with an answer cut short by it.
scan_status finished(const text_input &in)
{
    return in.error ? scan_status::read_failed : scan_status::ok;
}

scan_status refused(const text_input &in)
{
    return in.error ? scan_status::read_failed : scan_status::not_a_number;
}

struct exponent_scan {
    bool ok;
    long long value;
    int next;
};

exponent_scan scan_exponent(text_input &in, answer_text &text, int c)
{
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = take(in, text, c);
    }
    if (!is_digit(c))
        return {false, 0, c};
    long long value = 0;
    while (is_digit(c)) {
        if (value < exponent_digits_limit)
            value = value * 10 + (c - '0');
        c = take(in, text, c);
    }
    return {true, negative ? -value : value, c};
}

long long clamp_exponent(long long value)
{
    return value > exponent_limit ? exponent_limit : value < -exponent_limit ? -exponent_limit : value;
}

// from_chars leaves the value alone when it is out of range, where strtof
// gives an infinity or a zero: this path is rare, so strtof settles it.
float to_float(const char *text, std::size_t length, std::chars_format format)
{
    float value = 0;
    auto result = std::from_chars(text, text + length, value, format);
    if (result.ec == std::errc{} && result.ptr == text + length)
        return value;
    char copy[decimal_digits_kept + 40];
    std::size_t at = 0;
    if (format == std::chars_format::hex) {
        copy[at++] = '0';
        copy[at++] = 'x';
    }
    std::memcpy(copy + at, text, length);
    copy[at + length] = '\0';
    int saved_errno = errno;
    value = std::strtof(copy, nullptr);
    errno = saved_errno;
    return value;
}

// What differs between a decimal and a hexadecimal answer.
struct number_base {
    int radix;
    int digits_kept;
    // The exponent counts powers of 10 for decimal, of 2 for hexadecimal.
    int scale_per_digit;
    char exponent_letter;
    std::chars_format format;
};

constexpr number_base decimal{10, decimal_digits_kept, 1, 'e', std::chars_format::scientific};
constexpr number_base hexadecimal{16, hex_digits_kept, 4, 'p', std::chars_format::hex};

// The digits, an optional point and an optional exponent, from c on. Long
// runs of digits are cut to the digits that decide the float, a nonzero rest
// kept as one more digit. took_zero: a leading zero was already taken, to
// look for "0x".
float scan_digits(text_input &in, float_answer &answer, int c, bool took_zero, const number_base &base)
{
    char digits[decimal_digits_kept + 40];
    int kept = 0;
    long long scale = 0;
    bool sticky = false;
    bool any_digit = took_zero;
    bool fraction = false;
    for (;;) {
        int value = hex_value(c);
        if (value >= 0 && value < base.radix) {
            any_digit = true;
            if (kept == 0 && c == '0') {
                if (fraction)
                    scale -= base.scale_per_digit;
            } else if (kept < base.digits_kept) {
                digits[kept++] = static_cast<char>(c);
                if (fraction)
                    scale -= base.scale_per_digit;
            } else {
                if (!fraction)
                    scale += base.scale_per_digit;
                if (c != '0')
                    sticky = true;
            }
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else {
            break;
        }
        c = take(in, answer.text, c);
    }
    if (!any_digit) {
        answer.status = refused(in);
        return 0;
    }
    long long exponent = 0;
    if (lower(c) == base.exponent_letter) {
        exponent_scan e = scan_exponent(in, answer.text, take(in, answer.text, c));
        if (!e.ok) {
            answer.status = refused(in);
            return 0;
        }
        exponent = e.value;
    }
    answer.status = finished(in);
    if (kept == 0)
        return 0;
    if (sticky) {
        digits[kept++] = '1';
        scale -= base.scale_per_digit;
    }
    std::size_t length = static_cast<std::size_t>(kept);
    digits[length++] = base.exponent_letter;
    length += static_cast<std::size_t>(
        std::to_chars(digits + length, digits + sizeof digits, clamp_exponent(exponent + scale)).ptr -
        (digits + length));
    return to_float(digits, length, base.format);
}

// Takes the letters of word after its first one; false if another byte
// stands in the way.
bool take_keyword(text_input &in, answer_text &text, int &c, const char *word)
{
    for (const char *w = word; *w; ++w) {
        if (lower(c) != *w)
            return false;
        c = take(in, text, c);
    }
    return true;
}

float scan_infinity(text_input &in, float_answer &answer, int c)
{
    if (!take_keyword(in, answer.text, c, "inf")) {
        answer.status = refused(in);
        return 0;
    }
    if (lower(c) == 'i' && !take_keyword(in, answer.text, c, "inity")) {
        answer.status = refused(in);
        return 0;
    }
    answer.status = finished(in);
    return std::numeric_limits<float>::infinity();
}

float scan_nan(text_input &in, float_answer &answer, int c)
{
    if (!take_keyword(in, answer.text, c, "nan")) {
        answer.status = refused(in);
        return 0;
    }
    // The C library may give the characters in parentheses a meaning as the
    // NaN's payload; strtof decides it, so the bits agree with its own.
    char text[nan_payload_kept + 8] = "nan(";
    std::size_t length = 4;
    if (c == '(') {
        c = take(in, answer.text, c);
        while (is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_') {
            if (length < 4 + nan_payload_kept)
                text[length++] = static_cast<char>(c);
            c = take(in, answer.text, c);
        }
        if (c != ')') {
            answer.status = refused(in);
            return 0;
        }
        take(in, answer.text, c);
    }
    text[length++] = ')';
    text[length] = '\0';
    answer.status = finished(in);
    int saved_errno = errno;
    float value = std::strtof(text, nullptr);
    errno = saved_errno;
    return value;
}

// Skips the white space before an answer and takes its sign, if any; c is
// the byte after them, -1 where the input ends. false, with the answer's
// status set, when the input ends before any answer.
template <typename Answer>
bool start_answer(text_input &in, Answer &answer, bool &negative, int &c)
{
    negative = false;
    c = skip_space(in);
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = take(in, answer.text, c);
    }
    if (c < 0 && answer.text.length == 0) {
        answer.status = end_status(in);
        return false;
    }
    return true;
}

} // namespace

int_answer scan_int(text_input &in)
{
    int_answer answer{};
    bool negative;
    int c;
    if (!start_answer(in, answer, negative, c))
        return answer;
    int base = 10;
    bool any_digit = false;
    if (c == '0') {
        c = take(in, answer.text, c);
        if (c == 'x' || c == 'X') {
            base = 16;
            c = take(in, answer.text, c);
        } else {
            base = 8;
            any_digit = true;
        }
    }
    constexpr long long limit = 1LL << 40;
    long long value = 0;
    for (int digit = hex_value(c); digit >= 0 && digit < base; digit = hex_value(c)) {
        any_digit = true;
        if (value < limit)
            value = value * base + digit;
        c = take(in, answer.text, c);
    }
    if (!any_digit) {
        answer.status = refused(in);
        return answer;
    }
    if (value >= limit) {
        value = limit;
        answer.too_large = true;
    }
    answer.value = negative ? -value : value;
    answer.status = finished(in);
    return answer;
}

float_answer scan_float_in_full(text_input &in)
{
    float_answer answer{};
    bool negative;
    int c;
    if (!start_answer(in, answer, negative, c))
        return answer;
    float magnitude;
    if (lower(c) == 'i') {
        magnitude = scan_infinity(in, answer, c);
    } else if (lower(c) == 'n') {
        magnitude = scan_nan(in, answer, c);
    } else if (c == '0') {
        int next = take(in, answer.text, c);
        if (next == 'x' || next == 'X')
            magnitude = scan_digits(in, answer, take(in, answer.text, next), false, hexadecimal);
        else
            magnitude = scan_digits(in, answer, next, true, decimal);
    } else {
        magnitude = scan_digits(in, answer, c, false, decimal);
    }
    if (answer.status != scan_status::ok)
        return answer;
    answer.value = negative ? -magnitude : magnitude;
    return answer;
}

void take_rest_of_answer(text_input &in, answer_text &text)
{
    for (;;) {
        int c = peek_buffered(in);
        // Piped, the rest may lie beyond the buffer, and is read up to what
        // the quote shows; typed, it may not be typed yet.
        if (c < 0 && !in.typed && !text.cut)
            c = peek_input(in);
        if (c < 0 || is_space(c))
            return;
        keep(text, c);
        ++in.position;
    }
}
