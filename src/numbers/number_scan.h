#ifndef ROW_EXTREMES_NUMBER_SCAN_H
#define ROW_EXTREMES_NUMBER_SCAN_H

// Answers, elements and the dimension read from the input stream: the thin
// layer that hands the stream's buffered text to the recogniser, block by
// block, and its findings to the conversions.

#include <algorithm>
#include <cstddef>

#include "numbers/answer_grammar.h"
#include "numbers/decimal_to_float.h"
#include "numbers/word_bytes.h"
#include "streams/text_streams.h"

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
    // 16 after 0x, 8 after another leading 0, else 10: a leading 0 makes
    // "08" the octal 0 followed by an 8.
    int base;
    // The sign, 0x and digits the answer was taken from.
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

// The room scan_buffered_decimal needs: one space and the recogniser's
// first step, so that the one space between answers, as a rule, is passed
// without a check for the end, and the step's own check is known to hold;
// at least the longest answer parsed in one word.
constexpr std::ptrdiff_t buffered_decimal_room =
    std::max<std::ptrdiff_t>(1 + grammar_steps::mantissa_step_room<grammar_steps::vector_steps>, 16);

namespace scan_steps {

// What the recogniser's steps take from the answer's start, of the room a
// caller knows.
template <known_room room>
constexpr std::ptrdiff_t steps_room = room == known_room::both_steps
                                          ? grammar_steps::answer_steps_room<grammar_steps::vector_steps>
                                          : grammar_steps::mantissa_step_room<grammar_steps::vector_steps>;

// The answer at p, or after the white space at p, where one space and the
// steps' room lie before end; p moves past the white space, and past the
// answer when it is taken.
template <known_room room>
ROW_EXTREMES_ALWAYS_INLINE bool buffered_decimal_in_room(const char *&p, const char *end, float &value)
{
    // The usual case, one byte of white space and then the answer, is
    // taken by a branch on those two bytes, which goes the same way answer
    // after answer and so is predicted, not by adding a test's result to p:
    // where the answer starts then does not wait for the loads of the bytes
    // before it, which would make each answer's steps wait for the one
    // before.
    if (is_space(static_cast<unsigned char>(*p)) && is_space(static_cast<unsigned char>(*++p))) {
        do
            if (++p == end)
                return false;
        while (is_space(static_cast<unsigned char>(*p)));
        if (end - p < steps_room<room>)
            return false;
    }
    // Either way the steps' room is known to lie before end.
    answer_parts parts = recognise_answer<true, true>(p, end, false, room);
    if (parts.form != answer_form::decimal || parts.truncated || !decimal_to_float(parts, value))
        return false;
    p = parts.end;
    return true;
}

} // namespace scan_steps

// Most answers are decimals lying whole in the buffer: they are read and
// converted here, without a copy; anything else is left untouched for the
// full scan. p moves past the white space before the answer, and past the
// answer when it is taken.
ROW_EXTREMES_ALWAYS_INLINE bool scan_buffered_decimal(const char *&p, const char *end, float &value)
{
    if (end - p < buffered_decimal_room)
        return false;
    return scan_steps::buffered_decimal_in_room<known_room::first_step>(p, end, value);
}

// What a run of answers took from the buffer, one to an element: returned,
// not references taken, so that the loop of a run keeps its registers and
// its caller its own.
struct decimal_run {
    // Past the last answer taken, or p where none was.
    const char *p;
    // The element after the last one taken.
    float *element;
};

// The forms of the walks: the one chosen once for this machine, which may
// take several answers at a time in the lanes of a wide vector, and the
// plain one, which every machine has; the tests and the fuzzer take both.
enum class walk_form {
    chosen,
    plain,
};

// The short decimals at p, one to an element from element on, and any one
// other answer amid them that lies whole in the buffer, up to row_end, two
// other answers in a row, or the buffer's last bytes, short of the room
// either path needs: the usual run of a generated row, in a loop of its
// own.
decimal_run scan_short_decimals(const char *p, const char *end, float *element, float *row_end,
                                walk_form form = walk_form::chosen);

// The decimals at p that lie whole in the buffer, each with the float
// scan_buffered_decimal gives it, four at a time in the lanes where this
// machine has them, and between two windows the one answer the lanes left,
// up to row_end, an answer neither takes, or a window of which the lanes
// take less than four: the rest of the row is left to the loop of
// buffered decimals. Rows of the forms printf writes with %g, which mix an
// exponent and none, mispredict that loop's branches on the form; rows of
// longer answers stop the lanes at their first window. The plain form
// takes nothing.
decimal_run scan_decimals_in_lanes(const char *p, const char *end, float *element, float *row_end,
                                   walk_form form = walk_form::chosen);

// The loop of buffered decimals: from p, one to an element, each as
// scan_buffered_decimal takes it, up to row_end or an answer it does not
// take. Inline in its caller, whose registers it keeps. While both steps'
// room lies before end, one bound says so for either step, in place of a
// difference made for each at each answer; the last answers, short of it,
// go the usual way.
ROW_EXTREMES_ALWAYS_INLINE decimal_run scan_buffered_decimals(const char *p, const char *end, float *element,
                                                             float *row_end)
{
    constexpr known_room both = known_room::both_steps;
    constexpr std::ptrdiff_t room = std::max<std::ptrdiff_t>(1 + scan_steps::steps_room<both>, buffered_decimal_room);
    if (end - p >= room) {
        const char *const last = end - room;
        for (; element < row_end && p <= last; ++element)
            if (!scan_steps::buffered_decimal_in_room<both>(p, end, *element)) {
                // Refused, not short of room after more white space: the
                // usual way would refuse it too.
                if (end - p >= scan_steps::steps_room<both>)
                    return {p, element};
                break;
            }
    }
    while (element < row_end && scan_buffered_decimal(p, end, *element))
        ++element;
    return {p, element};
}

// The answers at p that lie whole in the buffer, one to an element up to
// row_end, by each walk in turn: the short decimals, the forms printf writes
// in lanes, and the loop of buffered decimals, inline in the caller as that
// loop is. It stops before the first answer that none of them takes, or
// that lies partly past the buffer.
ROW_EXTREMES_ALWAYS_INLINE decimal_run scan_buffered_run(const char *p, const char *end, float *element,
                                                        float *row_end)
{
    decimal_run run = scan_short_decimals(p, end, element, row_end);
    run = scan_decimals_in_lanes(run.p, end, run.element, row_end);
    return scan_buffered_decimals(run.p, end, run.element, row_end);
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

// Takes the rest of a refused answer, up to the next white space, into its
// text, so a message can quote the whole of it, or its first bytes and that
// it goes on. may_read: the rest may be read beyond the buffer; where
// someone types the answers, it may not be typed yet, and a message must
// not wait for it.
void take_rest_of_answer(text_input &in, answer_text &text, bool may_read);

#endif
