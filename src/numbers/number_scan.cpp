#include "numbers/number_scan.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "streams/text_streams.h"

namespace {

using scan_detail::answer_form;
using scan_detail::answer_parts;
using scan_detail::answer_phase;
using scan_detail::byte_at;
using scan_detail::is_digit;
using scan_detail::is_space;
using scan_detail::lower;

// A float is settled by its first 113 significant decimal digits and by
// whether any nonzero digit follows; 200 leaves room, and keeps long
// answers in fixed space.
constexpr int decimal_digits_kept = 200;
// 24 significant bits fit in 7 hexadecimal digits; the rest only tells how
// to round, and a nonzero rest is kept as one more digit.
constexpr int hex_digits_kept = 20;
// Any exponent beyond this gives infinity or zero for the digits kept.
constexpr long long exponent_limit = 100000;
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

bool is_payload_character(int c)
{
    return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_';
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

const number_base &base_of(const answer_parts &parts)
{
    return parts.hexadecimal_digits ? hexadecimal : decimal;
}

enum class keyword_match { whole, mismatch, cut };

// The letters of word at p, in either case; p stops at the first that is
// not there.
keyword_match take_keyword(const char *&p, const char *end, const char *word)
{
    for (const char *w = word; *w; ++w, ++p) {
        int c = byte_at(p, end);
        if (c < 0)
            return keyword_match::cut;
        if (lower(c) != *w)
            return keyword_match::mismatch;
    }
    return keyword_match::whole;
}

// A keyword that ends, or cannot go on: where the text runs out before the
// keyword is whole, the answer is unfinished unless the input ends there.
answer_parts &after_keyword(answer_parts &parts, keyword_match match, const char *p, const char *end, bool final)
{
    if (match == keyword_match::cut && !final)
        return scan_detail::unfinished_parts(parts, answer_phase::other, end);
    return scan_detail::finish_parts(parts, answer_form::wrong, p);
}

} // namespace

answer_parts scan_detail::recognise_other_answer(const char *p, const char *end, bool final, bool negative)
{
    answer_parts parts{};
    parts.negative = negative;
    parts.mantissa = parts.mantissa_end = p;
    int c = byte_at(p, end);
    if (c < 0)
        return final ? finish_parts(parts, answer_form::wrong, p) : unfinished_parts(parts, answer_phase::other, end);
    if (lower(c) == 'i') {
        keyword_match match = take_keyword(p, end, "inf");
        if (match != keyword_match::whole)
            return after_keyword(parts, match, p, end, final);
        c = byte_at(p, end);
        if (c < 0 && !final)
            return unfinished_parts(parts, answer_phase::other, end);
        if (lower(c) == 'i') {
            match = take_keyword(p, end, "inity");
            if (match != keyword_match::whole)
                return after_keyword(parts, match, p, end, final);
        }
        return finish_parts(parts, answer_form::infinity, p);
    }
    if (lower(c) == 'n') {
        keyword_match match = take_keyword(p, end, "nan");
        if (match != keyword_match::whole)
            return after_keyword(parts, match, p, end, final);
        parts.mantissa = parts.mantissa_end = p;
        c = byte_at(p, end);
        if (c < 0 && !final)
            return unfinished_parts(parts, answer_phase::other, end);
        if (c != '(')
            return finish_parts(parts, answer_form::nan, p);
        parts.mantissa = ++p;
        for (c = byte_at(p, end); is_payload_character(c); c = byte_at(++p, end)) {
        }
        parts.mantissa_end = p;
        if (c < 0 && !final)
            return unfinished_parts(parts, answer_phase::nan_payload, end);
        if (c != ')')
            return finish_parts(parts, answer_form::wrong, p);
        return finish_parts(parts, answer_form::nan, p + 1);
    }
    if (c != '0' || lower(byte_at(p + 1, end)) != 'x')
        return finish_parts(parts, answer_form::wrong, p);
    p += 2;
    parts.hexadecimal_digits = true;
    parts.exact = false;
    parts.mantissa = p;
    bool any_digit = false;
    bool point = false;
    for (c = byte_at(p, end); hex_value(c) >= 0 || (c == '.' && !point); c = byte_at(++p, end)) {
        any_digit = any_digit || c != '.';
        point = point || c == '.';
    }
    parts.mantissa_end = p;
    if (c < 0 && !final)
        return unfinished_parts(parts, answer_phase::mantissa, end);
    if (!any_digit)
        return finish_parts(parts, answer_form::wrong, p);
    if (lower(c) == 'p' && !take_exponent<false>(++p, end, final, parts))
        return parts;
    return finish_parts(parts, answer_form::hexadecimal, p);
}

namespace {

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

// The magnitude of the digits and point from p to end, times the base's
// power exponent: the digits that decide the float, a nonzero rest kept as
// one more digit, converted in full.
float digits_to_float(const char *p, const char *end, long long exponent, const number_base &base)
{
    char digits[decimal_digits_kept + 40];
    int kept = 0;
    long long scale = 0;
    bool sticky = false;
    bool fraction = false;
    for (; p < end; ++p) {
        char c = *p;
        if (c == '.') {
            fraction = true;
        } else if (kept == 0 && c == '0') {
            if (fraction)
                scale -= base.scale_per_digit;
        } else if (kept < base.digits_kept) {
            digits[kept++] = c;
            if (fraction)
                scale -= base.scale_per_digit;
        } else {
            if (!fraction)
                scale += base.scale_per_digit;
            if (c != '0')
                sticky = true;
        }
    }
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

float nan_to_float(const answer_parts &parts)
{
    // The C library may give the characters in parentheses a meaning as the
    // NaN's payload; strtof decides it, so the bits agree with its own.
    char text[nan_payload_kept + 8] = "nan(";
    std::size_t length = 4;
    for (const char *p = parts.mantissa; p < parts.mantissa_end && length < 4 + nan_payload_kept; ++p)
        text[length++] = *p;
    text[length++] = ')';
    text[length] = '\0';
    int saved_errno = errno;
    float value = std::strtof(text, nullptr);
    errno = saved_errno;
    return value;
}

// The value of a whole answer. offset: powers of the base that a long
// answer's shortening took out of its text.
float parts_to_float(const answer_parts &parts, long long offset)
{
    float value;
    if (parts.form == answer_form::decimal && parts.exact && offset == 0 &&
        scan_detail::decimal_to_float(parts, value))
        return value;
    float magnitude;
    if (parts.form == answer_form::infinity)
        magnitude = std::numeric_limits<float>::infinity();
    else if (parts.form == answer_form::nan)
        magnitude = nan_to_float(parts);
    else
        magnitude = digits_to_float(parts.mantissa, parts.mantissa_end, parts.exponent + offset, base_of(parts));
    return parts.negative ? -magnitude : magnitude;
}

// An answer that goes on beyond the input buffer is gathered here, and
// shortened whenever this fills: memory stays fixed whatever its length.
constexpr std::size_t workspace_size = 512;
static_assert(workspace_size > 4 * answer_text_capacity, "the workspace holds the start of an answer for its quote");

struct workspace {
    char text[workspace_size];
    std::size_t length;
    // Powers of the base taken out of the text by shortening it.
    long long offset;
};

const char *first_nonzero(const char *p, const char *end)
{
    while (p < end && *p == '0')
        ++p;
    return p;
}

bool any_nonzero(const char *p, const char *end)
{
    for (; p < end; ++p)
        if (*p != '0' && *p != '.')
            return true;
    return false;
}

char *put(char *out, const char *p, const char *end)
{
    std::memmove(out, p, static_cast<std::size_t>(end - p));
    return out + (end - p);
}

// The mantissa from p to end rewritten at out as a shorter text of the same
// value, for every text that may follow it, times the base's power that
// offset gains: at most the digits that decide the float, then one digit
// that is nonzero when any of the rest is. Returns the end of the rewrite.
char *shorten_mantissa(char *out, const char *p, const char *end, const number_base &base, long long &offset)
{
    const char *point = static_cast<const char *>(std::memchr(p, '.', static_cast<std::size_t>(end - p)));
    const char *integer_end = point ? point : end;
    const char *significant = first_nonzero(p, integer_end);
    std::ptrdiff_t limit = base.digits_kept;
    if (significant < integer_end) {
        std::ptrdiff_t count = integer_end - significant;
        if (count > limit) {
            // Digits dropped from the integer part move the rest of the
            // answer up: they are counted in offset, less the one digit
            // that stands for them.
            bool rest = any_nonzero(significant + limit, end);
            out = put(out, significant, significant + limit);
            *out++ = rest ? '1' : '0';
            offset += (count - limit - 1) * base.scale_per_digit;
            if (point)
                *out++ = '.';
            return out;
        }
        out = put(out, significant, integer_end);
        if (!point)
            return out;
        *out++ = '.';
        std::ptrdiff_t room = limit - count;
        const char *fraction = point + 1;
        const char *kept_end = end - fraction > room ? fraction + room : end;
        out = put(out, fraction, kept_end);
        if (any_nonzero(kept_end, end))
            *out++ = '1';
        return out;
    }
    if (!point) {
        // Two zeros stay two, so that "00x" does not become hexadecimal.
        return put(out, p, integer_end - p > 2 ? p + 2 : integer_end);
    }
    // Zeros after the point move the digits after them down. A fraction of
    // zeros alone keeps one, as a point alone is no number.
    if (significant > p)
        *out++ = '0';
    *out++ = '.';
    const char *fraction = first_nonzero(point + 1, end);
    std::ptrdiff_t zeros = fraction - (point + 1);
    if (fraction == end && zeros > 0) {
        *out++ = '0';
        --zeros;
    }
    offset -= zeros * base.scale_per_digit;
    const char *kept_end = end - fraction > limit ? fraction + limit : end;
    out = put(out, fraction, kept_end);
    if (any_nonzero(kept_end, end))
        *out++ = '1';
    return out;
}

// Rewrites the unfinished answer in the workspace as a shorter text that
// reads the same whatever follows it.
void shorten(workspace &w, const answer_parts &parts)
{
    char *text = w.text;
    char *end = text + w.length;
    if (parts.phase == answer_phase::nan_payload) {
        if (parts.mantissa_end - parts.mantissa > nan_payload_kept)
            w.length = static_cast<std::size_t>(parts.mantissa + nan_payload_kept - text);
        return;
    }
    // The sign and 0x stay; the rest is made again after them.
    char shorter[workspace_size];
    char *out = put(shorter, text, parts.mantissa);
    const char *mantissa_end = parts.phase == answer_phase::mantissa ? end : parts.mantissa_end;
    out = shorten_mantissa(out, parts.mantissa, mantissa_end, base_of(parts), w.offset);
    if (parts.phase == answer_phase::exponent_digits) {
        out = put(out, mantissa_end, parts.exponent_digits);
        const char *digits = first_nonzero(parts.exponent_digits, end);
        // Beyond this many digits the exponent saturates whatever follows.
        static const char saturated[] = "1000000000";
        if (end - digits > 9)
            out = put(out, saturated, saturated + sizeof saturated - 1);
        else if (digits == end)
            *out++ = '0';
        else
            out = put(out, digits, end);
    } else {
        out = put(out, mantissa_end, end);
    }
    w.length = static_cast<std::size_t>(out - shorter);
    std::memcpy(text, shorter, w.length);
}

void keep_text(answer_text &text, const char *p, const char *end)
{
    std::size_t length = static_cast<std::size_t>(end - p);
    text.cut = length > answer_text_capacity;
    text.length = text.cut ? answer_text_capacity : length;
    std::memcpy(text.bytes, p, text.length);
}

float_answer answer_of(const answer_parts &parts, const char *start, long long offset)
{
    float_answer answer{};
    if (parts.form == answer_form::wrong) {
        answer.status = scan_status::not_a_number;
        keep_text(answer.text, start, parts.end);
        return answer;
    }
    answer.status = scan_status::ok;
    answer.value = parts_to_float(parts, offset);
    return answer;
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
    in.consume_to(in.next() + 1);
    return in.peek();
}

int skip_space(text_input &in)
{
    int c = in.peek();
    while (is_space(c)) {
        in.consume_to(in.next() + 1);
        c = in.peek();
    }
    return c;
}

scan_status end_status(const text_input &in)
{
    return in.error() ? scan_status::read_failed : scan_status::ended;
}

// A read error inside an answer spoils it even where the digits so far
// would parse, and is what is wrong with an answer cut short by it.
scan_status finished(const text_input &in)
{
    return in.error() ? scan_status::read_failed : scan_status::ok;
}

scan_status refused(const text_input &in)
{
    return in.error() ? scan_status::read_failed : scan_status::not_a_number;
}

// The answer that starts at the read position and goes on beyond the
// buffer, gathered into w block by block until it ends, then the bytes
// after it given back to the input.
float_answer scan_long_answer(text_input &in, workspace &w)
{
    answer_text quote{};
    bool shortened = false;
    w.length = 0;
    w.offset = 0;
    for (;;) {
        const char *from = in.next();
        std::size_t count = static_cast<std::size_t>(in.end() - from);
        if (count > workspace_size - w.length)
            count = workspace_size - w.length;
        std::size_t chunk = w.length;
        std::memcpy(w.text + chunk, from, count);
        w.length += count;
        in.consume_to(from + count);
        bool final = in.next() == in.end() && in.ended();
        answer_parts parts = scan_detail::recognise_answer<true>(w.text, w.text + w.length, final);
        if (parts.form != answer_form::unfinished) {
            // The answer ended inside the last bytes taken: the rest goes back.
            std::size_t used = static_cast<std::size_t>(parts.end - w.text);
            in.consume_to(from + (used > chunk ? used - chunk : 0));
            float_answer answer = answer_of(parts, w.text, w.offset);
            if (shortened && answer.status == scan_status::not_a_number)
                answer.text = quote;
            return answer;
        }
        if (w.length == workspace_size) {
            if (!shortened)
                keep_text(quote, w.text, w.text + w.length);
            shortened = true;
            shorten(w, parts);
            continue;
        }
        // Where the input ends, the answer is whole as it stands.
        if (in.next() == in.end() && !in.refill() && in.error()) {
            float_answer answer{};
            answer.status = scan_status::read_failed;
            return answer;
        }
    }
}

} // namespace

int_answer scan_int(text_input &in)
{
    int_answer answer{};
    int c = skip_space(in);
    bool negative = c == '-';
    if (c == '+' || c == '-')
        c = take(in, answer.text, c);
    if (c < 0 && answer.text.length == 0) {
        answer.status = end_status(in);
        return answer;
    }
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
    if (skip_space(in) < 0) {
        float_answer answer{};
        answer.status = end_status(in);
        return answer;
    }
    const char *start = in.next();
    answer_parts parts = scan_detail::recognise_answer<true>(start, in.end(), false);
    if (parts.form != answer_form::unfinished) {
        in.consume_to(parts.end);
        return answer_of(parts, start, 0);
    }
    workspace w;
    return scan_long_answer(in, w);
}

void take_rest_of_answer(text_input &in, answer_text &text, bool may_read)
{
    for (;;) {
        int c = in.peek_buffered();
        // Piped, the rest may lie beyond the buffer, and is read up to what
        // the quote shows; typed, it may not be typed yet.
        if (c < 0 && may_read && !text.cut)
            c = in.peek();
        if (c < 0 || is_space(c))
            return;
        keep(text, c);
        in.consume_to(in.next() + 1);
    }
}
