/*
 * Settles the answers that are not decimal, and carries an unfinished answer from one range of
 * text to the next. recognise_other_answer handles infinities, NaNs, hexadecimal numbers and
 * refusals within one range. When an answer runs into the end of a range that is not final,
 * start_progress copies what was read into an answer_progress, and continue_answer resumes from
 * the recorded phase, so the earlier text is no longer needed. Mantissa digits pass through
 * add_digit, which keeps a bounded number of them and a scale. The dimension has its own state
 * machine: start_dimension sets it up and recognise_dimension advances it.
 */
#include "numbers/answer_grammar.h"

using grammar_steps::finish_parts;
using grammar_steps::unfinished_parts;

namespace {

// The -1 that byte_at gives at the end of the text fails every test here, so payload loops stop
// there without a check of their own.
bool is_payload_character(int c)
{
    return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_';
}

// cut means the text ended while the letters so far matched, so more text could still complete the
// word; a mismatch stands whatever follows.
enum class keyword_match { whole, mismatch, cut };

// The letters of word at p, in either case; p stops at the first that is
// not there.
keyword_match match_keyword(const char *&p, const char *end, const char *word)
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
// keyword is whole, the answer is unfinished unless nothing follows.
answer_parts &after_keyword(answer_parts &parts, keyword_match match, const char *p, const char *end, bool final)
{
    if (match == keyword_match::cut && !final)
        return unfinished_parts(parts, answer_phase::head, end);
    return finish_parts(parts, answer_form::not_a_number, p);
}

void lower_scale(deciding_digits &digits)
{
    if (digits.scale > -scale_saturation)
        --digits.scale;
}

// Keeps the value equal to the kept digits times a power of the base. For 0.00123 the two zeros
// after the point lower scale to -2 and the three kept digits lower it to -5: 123 * 10^-5.
void add_digit(deciding_digits &digits, char c)
{
    digits.any_digit = true;
    if (digits.count == 0 && c == '0') {
        if (digits.point)
            lower_scale(digits);
    } else if (digits.count < digits.capacity) {
        digits.digits[digits.count++] = c;
        if (digits.point)
            lower_scale(digits);
    } else {
        // A digit dropped before the point still multiplies the value by the base: 22 hexadecimal
        // digits with no leading zero keep 20 and leave scale at 2. One dropped after the point
        // changes no scale.
        if (!digits.point && digits.scale < scale_saturation)
            ++digits.scale;
        // Dropped zeros leave the value exact, so only a nonzero one counts as truncation.
        digits.truncated = digits.truncated || c != '0';
    }
}

bool is_mantissa_digit(const answer_progress &progress, int c)
{
    return progress.hexadecimal ? hex_value(c) >= 0 : is_digit(c);
}

answer_form number_form(const answer_progress &progress)
{
    return progress.hexadecimal ? answer_form::hexadecimal : answer_form::decimal;
}

} // namespace

answer_parts grammar_steps::recognise_other_answer(const char *p, const char *end, bool final, bool negative)
{
    answer_parts parts{};
    parts.negative = negative;
    parts.mantissa = parts.mantissa_end = p;
    int c = byte_at(p, end);
    if (c < 0)
        return final ? finish_parts(parts, answer_form::not_a_number, p)
                     : unfinished_parts(parts, answer_phase::head, end);
    if (lower(c) == 'i') {
        keyword_match match = match_keyword(p, end, "inf");
        if (match != keyword_match::whole)
            return after_keyword(parts, match, p, end, final);
        c = byte_at(p, end);
        // "inf" is already whole, but the next range may bring "inity", so the answer cannot be
        // settled yet.
        if (c < 0 && !final)
            return unfinished_parts(parts, answer_phase::head, end);
        // An i after "inf" commits to the long form: "infix" is refused at the x, while "inf1" is
        // an infinity that ends before the 1.
        if (lower(c) == 'i') {
            match = match_keyword(p, end, "inity");
            if (match != keyword_match::whole)
                return after_keyword(parts, match, p, end, final);
        }
        return finish_parts(parts, answer_form::infinity, p);
    }
    if (lower(c) == 'n') {
        keyword_match match = match_keyword(p, end, "nan");
        if (match != keyword_match::whole)
            return after_keyword(parts, match, p, end, final);
        // Leaves the payload empty for a plain "nan".
        parts.mantissa = parts.mantissa_end = p;
        c = byte_at(p, end);
        if (c < 0 && !final)
            return unfinished_parts(parts, answer_phase::head, end);
        if (c != '(')
            return finish_parts(parts, answer_form::nan, p);
        parts.mantissa = ++p;
        for (c = byte_at(p, end); is_payload_character(c); c = byte_at(++p, end)) {
        }
        parts.mantissa_end = p;
        if (c < 0 && !final)
            return unfinished_parts(parts, answer_phase::nan_payload, end);
        // An opened parenthesis must be closed: "nan(12" at the end of the final text is refused,
        // not cut back to "nan".
        if (c != ')')
            return finish_parts(parts, answer_form::not_a_number, p);
        return finish_parts(parts, answer_form::nan, p + 1);
    }
    if (c != '0' || !is_hexadecimal_mark(byte_at(p + 1, end)))
        return finish_parts(parts, answer_form::not_a_number, p);
    p += 2;
    parts.hexadecimal_digits = true;
    parts.mantissa = p;
    bool any_digit = false;
    bool point = false;
    for (c = byte_at(p, end); hex_value(c) >= 0 || (c == '.' && !point); c = byte_at(++p, end)) {
        any_digit = any_digit || c != '.';
        point = point || c == '.';
    }
    parts.mantissa_end = p;
    // Comes before the test for digits, as a range that ends right after "0x" may still be
    // followed by some.
    if (c < 0 && !final)
        return unfinished_parts(parts, answer_phase::mantissa, end);
    if (!any_digit)
        return finish_parts(parts, answer_form::not_a_number, p);
    // On failure parse_exponent has already set the form, the phase and the end in parts, so they
    // are returned untouched.
    if (lower(c) == 'p' && !parse_exponent<false>(++p, end, final, parts))
        return parts;
    return finish_parts(parts, answer_form::hexadecimal, p);
}

void start_digits(deciding_digits &digits, bool hexadecimal)
{
    digits.count = 0;
    digits.capacity = hexadecimal ? hex_digits_kept : decimal_digits_kept;
    digits.scale = 0;
    digits.truncated = false;
    digits.point = false;
    digits.any_digit = false;
}

void add_mantissa(deciding_digits &digits, const char *p, const char *end)
{
    for (; p < end; ++p) {
        if (*p == '.')
            digits.point = true;
        else
            add_digit(digits, *p);
    }
}

void start_progress(answer_progress &progress, const answer_parts &parts, const char *end)
{
    progress.phase = parts.phase;
    progress.negative = parts.negative;
    progress.hexadecimal = parts.hexadecimal_digits;
    progress.exponent_negative = false;
    progress.exponent = 0;
    progress.payload_length = 0;
    // Has to come before add_mantissa, which adds to the count and scale set here.
    start_digits(progress.digits, parts.hexadecimal_digits);
    if (parts.phase == answer_phase::nan_payload) {
        for (const char *p = parts.mantissa; p < parts.mantissa_end && progress.payload_length < nan_payload_kept; ++p)
            progress.payload[progress.payload_length++] = *p;
        return;
    }
    add_mantissa(progress.digits, parts.mantissa, parts.mantissa_end);
    // In this phase the range ended just past the sign, so its last byte is that sign.
    if (parts.phase == answer_phase::exponent_sign)
        progress.exponent_negative = end[-1] == '-';
    if (parts.phase == answer_phase::exponent_digits) {
        // The exponent's digits so far may all be zeros, which keep no sign.
        progress.exponent_negative = parts.exponent_digits[-1] == '-';
        // Held as a magnitude so that later digits can be appended: "1e-12" followed by "3" goes
        // from 12 to 123, with the sign kept apart.
        progress.exponent = parts.exponent < 0 ? -parts.exponent : parts.exponent;
    }
}

// The phases are tested in the order the grammar has them, and each falls into the next. The phase
// is advanced as soon as a part is consumed, so a range may end between any two bytes and the next
// call resumes there.
answer_form continue_answer(answer_progress &progress, const char *&p, const char *end, bool final)
{
    if (progress.phase == answer_phase::nan_payload) {
        for (; p < end && is_payload_character(static_cast<unsigned char>(*p)); ++p)
            if (progress.payload_length < nan_payload_kept)
                progress.payload[progress.payload_length++] = *p;
        if (p == end)
            return final ? answer_form::not_a_number : answer_form::unfinished;
        if (*p != ')')
            return answer_form::not_a_number;
        ++p;
        return answer_form::nan;
    }
    if (progress.phase == answer_phase::mantissa) {
        for (; p < end; ++p) {
            int c = static_cast<unsigned char>(*p);
            if (is_mantissa_digit(progress, c))
                add_digit(progress.digits, *p);
            else if (c == '.' && !progress.digits.point)
                progress.digits.point = true;
            else
                break;
        }
        if (p == end && !final)
            return answer_form::unfinished;
        // any_digit covers the earlier ranges too, so a mantissa whose digits all came before this
        // range passes.
        if (!progress.digits.any_digit)
            return answer_form::not_a_number;
        if (lower(byte_at(p, end)) != (progress.hexadecimal ? 'p' : 'e'))
            return number_form(progress);
        ++p;
        progress.phase = answer_phase::exponent_letter;
    }
    if (progress.phase == answer_phase::exponent_letter) {
        if (p == end)
            return final ? answer_form::not_a_number : answer_form::unfinished;
        if (is_sign(static_cast<unsigned char>(*p))) {
            progress.exponent_negative = *p == '-';
            ++p;
        }
        progress.phase = answer_phase::exponent_sign;
    }
    if (progress.phase == answer_phase::exponent_sign) {
        if (p == end)
            return final ? answer_form::not_a_number : answer_form::unfinished;
        if (!is_digit(static_cast<unsigned char>(*p)))
            return answer_form::not_a_number;
        // Reached only with a digit at p, so this phase implies a digit was seen, and a later
        // range that starts with another byte still ends a valid number.
        progress.phase = answer_phase::exponent_digits;
    }
    // Digits past the saturation are still consumed, so p ends up past the whole exponent.
    for (; p < end && is_digit(static_cast<unsigned char>(*p)); ++p)
        if (progress.exponent < exponent_saturation)
            progress.exponent = progress.exponent * 10 + (*p - '0');
    if (p == end && !final)
        return answer_form::unfinished;
    return number_form(progress);
}

dimension_parts start_dimension()
{
    dimension_parts parts{};
    parts.form = answer_form::unfinished;
    parts.phase = dimension_phase::sign;
    parts.base = 10;
    return parts;
}

// A phase that does not move p hands the same byte to the next phase. All state lives in parts,
// which lets a call stop after any byte.
void recognise_dimension(dimension_parts &parts, const char *&p, const char *end, bool final)
{
    for (; p < end;) {
        int c = static_cast<unsigned char>(*p);
        switch (parts.phase) {
        case dimension_phase::sign:
            // Moves on with or without a sign, so a second sign is refused as a first digit.
            parts.phase = dimension_phase::first_digit;
            if (is_sign(c)) {
                parts.negative = c == '-';
                ++p;
            }
            continue;
        case dimension_phase::first_digit:
            if (!is_digit(c)) {
                parts.form = answer_form::not_a_number;
                return;
            }
            if (c == '0') {
                // The 0 alone is a whole octal number, unless an x follows.
                parts.phase = dimension_phase::zero;
                parts.base = 8;
                parts.any_digit = true;
                ++p;
            } else {
                parts.phase = dimension_phase::digits;
            }
            continue;
        case dimension_phase::zero:
            if (is_hexadecimal_mark(c)) {
                parts.phase = dimension_phase::hexadecimal_mark;
                parts.base = 16;
                // The 0 before the x no longer counts as a digit, so "0x" alone is not a number.
                parts.any_digit = false;
                ++p;
            } else {
                parts.phase = dimension_phase::digits;
            }
            continue;
        case dimension_phase::hexadecimal_mark:
            if (hex_value(c) < 0) {
                parts.form = answer_form::not_a_number;
                return;
            }
            parts.phase = dimension_phase::digits;
            continue;
        case dimension_phase::digits: {
            int digit = hex_value(c);
            // One test serves all three bases: "08" ends at the 8 as the integer 0, and "017"
            // gives 1 * 8 + 7 = 15.
            if (digit < 0 || digit >= parts.base) {
                parts.form = parts.any_digit ? answer_form::integer : answer_form::not_a_number;
                return;
            }
            parts.any_digit = true;
            // Below 2^40 before the step, the magnitude stays below 2^44 after it even in base 16,
            // so it cannot overflow.
            if (parts.magnitude < dimension_saturation)
                parts.magnitude = parts.magnitude * static_cast<unsigned>(parts.base) + static_cast<unsigned>(digit);
            ++p;
            continue;
        }
        }
    }
    // Only running out of text leads here; a byte that ends or refuses the answer returns from
    // inside the loop.
    if (!final)
        parts.form = answer_form::unfinished;
    else
        parts.form = parts.any_digit ? answer_form::integer : answer_form::not_a_number;
}
