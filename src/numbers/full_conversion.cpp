#include "numbers/full_conversion.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "numbers/decimal_to_float.h"

namespace {

// Any exponent beyond this gives infinity or zero for the digits kept.
constexpr long long exponent_limit = 100000;

long long clamp_exponent(long long value)
{
    return value > exponent_limit ? exponent_limit : value < -exponent_limit ? -exponent_limit : value;
}

// The room for the deciding digits, a sticky digit, the letter and the
// exponent, as the C library reads them.
constexpr std::size_t conversion_text_size = decimal_digits_kept + 40;

// from_chars leaves the value alone when it is out of range, where strtof
// gives an infinity or a zero: this path is rare, so strtof settles it.
float to_float(const char *text, std::size_t length, std::chars_format format)
{
    float value = 0;
    auto result = std::from_chars(text, text + length, value, format);
    if (result.ec == std::errc{} && result.ptr == text + length)
        return value;
    char copy[conversion_text_size + 2];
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

} // namespace

float deciding_digits_to_float(const deciding_digits &digits, long long exponent, bool hexadecimal)
{
    if (digits.count == 0)
        return 0;
    char text[conversion_text_size];
    std::size_t length = static_cast<std::size_t>(digits.count);
    std::memcpy(text, digits.digits, length);
    long long scale = digits.scale;
    // A nonzero rest, kept as one more digit, puts the value strictly
    // between the digits kept and their next value: it rounds the same.
    if (digits.truncated) {
        text[length++] = '1';
        --scale;
    }
    text[length++] = hexadecimal ? 'p' : 'e';
    long long power = exponent + (hexadecimal ? 4 * scale : scale);
    char *end = std::to_chars(text + length, text + sizeof text, clamp_exponent(power)).ptr;
    return to_float(text, static_cast<std::size_t>(end - text),
                    hexadecimal ? std::chars_format::hex : std::chars_format::scientific);
}

float nan_to_float(const char *payload, int length)
{
    // The C library may give the characters in parentheses a meaning as the
    // NaN's payload; strtof decides it, so the bits agree with its own.
    char text[nan_payload_kept + 8] = "nan(";
    std::size_t at = 4;
    for (int i = 0; i < length && i < nan_payload_kept; ++i)
        text[at++] = payload[i];
    text[at++] = ')';
    text[at] = '\0';
    int saved_errno = errno;
    float value = std::strtof(text, nullptr);
    errno = saved_errno;
    return value;
}

float parts_to_float(const answer_parts &parts)
{
    float value;
    if (parts.form == answer_form::decimal && !parts.truncated && decimal_to_float(parts, value))
        return value;
    float magnitude;
    if (parts.form == answer_form::infinity) {
        magnitude = std::numeric_limits<float>::infinity();
    } else if (parts.form == answer_form::nan) {
        magnitude = nan_to_float(parts.mantissa, static_cast<int>(parts.mantissa_end - parts.mantissa));
    } else {
        deciding_digits digits;
        start_digits(digits, parts.hexadecimal_digits);
        add_mantissa(digits, parts.mantissa, parts.mantissa_end);
        magnitude = deciding_digits_to_float(digits, parts.exponent, parts.hexadecimal_digits);
    }
    return parts.negative ? -magnitude : magnitude;
}

float progress_to_float(const answer_progress &progress)
{
    float magnitude;
    if (progress.phase == answer_phase::nan_payload)
        magnitude = nan_to_float(progress.payload, progress.payload_length);
    else
        magnitude = deciding_digits_to_float(progress.digits,
                                             progress.exponent_negative ? -progress.exponent : progress.exponent,
                                             progress.hexadecimal);
    return progress.negative ? -magnitude : magnitude;
}
