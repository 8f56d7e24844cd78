#include "numbers/number_scan.h"

#include <algorithm>
#include <cstring>

#include "numbers/full_conversion.h"
#include "numbers/decimal_lanes.h"
#include "streams/text_streams.h"

namespace {

void quote_text(answer_text &text, const char *p, const char *end)
{
    std::size_t length = static_cast<std::size_t>(end - p);
    text.cut = length > answer_text_capacity;
    text.length = text.cut ? answer_text_capacity : length;
    std::memcpy(text.bytes, p, text.length);
}

// The quote goes on with the bytes from p to end, as far as it has room.
void add_to_quote(answer_text &text, const char *p, const char *end)
{
    std::size_t length = static_cast<std::size_t>(end - p);
    std::size_t room = answer_text_capacity - text.length;
    if (length > room) {
        length = room;
        text.cut = true;
    }
    std::memcpy(text.bytes + text.length, p, length);
    text.length += length;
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

// Where nothing but white space is left: the input's end, or a read error.
scan_status end_status(const text_input &in)
{
    return in.error() ? scan_status::read_failed : scan_status::ended;
}

// Reads the block after the one all consumed. false when the answer cannot
// go on: a read error, which spoils it even where the text so far would be
// a number, and is what is wrong with a text cut short by it. At the input's
// end, final becomes true: the answer is whole as it stands.
bool next_block(text_input &in, bool &final)
{
    if (in.refill())
        return true;
    final = in.ended();
    return in.error() == 0;
}

float_answer answer_of(const answer_parts &parts, const char *start)
{
    float_answer answer{};
    if (parts.form == answer_form::not_a_number) {
        answer.status = scan_status::not_a_number;
        quote_text(answer.text, start, parts.end);
        return answer;
    }
    answer.status = scan_status::ok;
    answer.value = parts_to_float(parts);
    return answer;
}

float_answer read_failure()
{
    float_answer answer{};
    answer.status = scan_status::read_failed;
    return answer;
}

// The first bytes of an answer that runs past its block, gathered until its
// form is settled: longer than the quote of a message, and than any form's
// head (a sign and "infinity"), the one phase that cannot go on by itself.
constexpr std::size_t head_capacity = 64;
static_assert(head_capacity > answer_text_capacity, "a long refused answer is quoted from its head, as cut");
static_assert(head_capacity > sizeof "-infinity", "a head is settled before the head is full");

// The answer at the read position, which runs on past the buffer: its head
// gathered and recognised, then the rest gone on with block by block, in
// fixed space whatever its length.
float_answer scan_long_answer(text_input &in)
{
    char head[head_capacity];
    std::size_t length = 0;
    bool final = false;
    answer_parts parts;
    for (;;) {
        const char *from = in.next();
        std::size_t count = static_cast<std::size_t>(in.end() - from);
        if (count > head_capacity - length)
            count = head_capacity - length;
        std::memcpy(head + length, from, count);
        std::size_t before = length;
        length += count;
        in.consume_to(from + count);
        parts = recognise_answer<false>(head, head + length, final);
        if (parts.form != answer_form::unfinished) {
            // The answer ended inside the bytes just gathered: the rest stays.
            std::size_t used = static_cast<std::size_t>(parts.end - head);
            in.consume_to(from + (used > before ? used - before : 0));
            return answer_of(parts, head);
        }
        if (length == head_capacity)
            break;
        if (!next_block(in, final))
            return read_failure();
    }
    answer_progress progress;
    start_progress(progress, parts, head + length);
    for (;;) {
        const char *p = in.next();
        answer_form form = continue_answer(progress, p, in.end(), final);
        in.consume_to(p);
        if (form == answer_form::not_a_number) {
            float_answer answer{};
            answer.status = scan_status::not_a_number;
            quote_text(answer.text, head, head + length);
            return answer;
        }
        if (form != answer_form::unfinished) {
            float_answer answer{};
            answer.status = scan_status::ok;
            answer.value = progress_to_float(progress);
            return answer;
        }
        if (!next_block(in, final))
            return read_failure();
    }
}

} // namespace

int_answer scan_int(text_input &in)
{
    int_answer answer{};
    if (skip_space(in) < 0) {
        answer.status = end_status(in);
        return answer;
    }
    dimension_parts parts = start_dimension();
    bool final = false;
    for (;;) {
        const char *from = in.next();
        const char *p = from;
        recognise_dimension(parts, p, in.end(), final);
        add_to_quote(answer.text, from, p);
        in.consume_to(p);
        if (parts.form != answer_form::unfinished)
            break;
        if (!next_block(in, final)) {
            answer.status = scan_status::read_failed;
            return answer;
        }
    }
    answer.base = parts.base;
    if (parts.form == answer_form::not_a_number) {
        answer.status = scan_status::not_a_number;
        return answer;
    }
    std::uint64_t magnitude = parts.magnitude;
    if (magnitude >= dimension_saturation) {
        magnitude = dimension_saturation;
        answer.too_large = true;
    }
    long long value = static_cast<long long>(magnitude);
    answer.value = parts.negative ? -value : value;
    answer.status = scan_status::ok;
    return answer;
}

namespace {

struct buffered_decimal {
    const char *end;
    float value;
    bool taken;
};

// Another answer amid short ones, apart from their loop, whose registers it
// would take otherwise.
ROW_EXTREMES_NEVER_INLINE buffered_decimal scan_decimal_apart(const char *p, const char *end)
{
    buffered_decimal answer;
    answer.taken = scan_buffered_decimal(p, end, answer.value);
    answer.end = p;
    return answer;
}

// Another answer amid short ones at q, taken apart, to element, with q
// and p past it; false where it ends the run instead: after another one,
// or where it is no decimal in the buffer.
ROW_EXTREMES_ALWAYS_INLINE bool take_other_apart(const char *&q, const char *&p, float *&element, bool &after_short,
                                                 const char *end)
{
    if (!after_short)
        return false;
    buffered_decimal other = scan_decimal_apart(q, end);
    if (!other.taken)
        return false;
    *element++ = other.value;
    q = p = other.end;
    after_short = false;
    return true;
}

struct short_decimal_walk {
    // Past the last answer taken, or where the walk started.
    const char *p;
    // Where the next answer or the white space before it starts.
    const char *q;
    float *element;
    // The blocks before last were all walked, or the row's last few
    // elements are left: what follows goes the way after the blocks.
    bool blocks_done;
};

// The short decimals block by block while a block lies whole before last,
// the last place with room: where each answer ends is its first separator,
// known from the block's marks before any answer is looked at, and not from
// where the one before it was found to end, so that the answers' steps,
// each a long chain, overlap. Each is still taken only as the short form
// takes it from its start. Any other answer ends the walk, to be taken
// apart by the caller (a loop with no call in it keeps its registers), and
// so does a separator that is not white space, which starts no answer.
ROW_EXTREMES_NEVER_INLINE short_decimal_walk walk_short_decimals_in_blocks(const char *q, const char *last,
                                                                          float *element, float *row_end)
{
    const char *p = q;
    const char *const last_block = last - (separator_block_bytes - 1);
    // An answer takes a byte before its separator: at most half a block's
    // answers end in it, and while as many elements are left, the row's end
    // needs no look for each one. Its last few go the way after the blocks.
    constexpr std::ptrdiff_t block_answers = separator_block_bytes / 2;
    for (const char *block = q; block <= last_block && row_end - element >= block_answers;
         block += separator_block_bytes) {
        std::uint64_t marks = separator_marks<grammar_steps::vector_steps>(block);
        while (marks != 0) {
            const char *const stop = block + lowest_set_bit(marks);
            marks &= marks - 1;
            if (stop == q) {
                // White space between answers; any other separator starts
                // no answer, and is left to the full scan.
                if (!is_space(static_cast<unsigned char>(*q)))
                    return {p, q, element, false};
                ++q;
                continue;
            }
            // The answer from q ends at stop, its first separator, if taken:
            // white space ends a short one.
            short_decimal found = recognise_short_decimal(q);
            if (!found.taken)
                return {p, q, element, false};
            *element++ = exact_decimal_fraction_to_float(found.significand, found.fraction, found.negative);
            p = stop;
            q = stop + 1;
        }
    }
    return {p, q, element, true};
}

// Made once: whether the lanes take the walk where they can.
const bool lanes_walk = decimal_lanes_available();

// Eight answers at a time in the lanes, where they can and the form allows,
// then the blocks, from wherever the lanes stopped: the blocks settle any
// answer the lanes leave, as they would have without them. The lanes stop
// past an answer, at the white space after it, where the blocks go on.
short_decimal_walk walk_short_decimals(const char *q, const char *last, float *element, float *row_end,
                                       walk_form form)
{
    if (form == walk_form::chosen && lanes_walk) {
        decimal_lanes_run lanes = walk_short_decimals_in_lanes(q, last, element, row_end);
        q = lanes.q;
        element = lanes.element;
    }
    return walk_short_decimals_in_blocks(q, last, element, row_end);
}

} // namespace

ROW_EXTREMES_NEVER_INLINE decimal_run scan_short_decimals(const char *p, const char *end, float *element,
                                                          float *row_end, walk_form form)
{
    // At least the room scan_buffered_decimal leaves.
    constexpr std::ptrdiff_t room = std::max(short_decimal_room, buffered_decimal_room);
    const char *q = p;
    // A short one was the last taken: another answer amid them is taken
    // apart, while two others in a row end the run.
    bool after_short = false;
    if (end - p < room)
        return {p, element};
    // The last place with room: a bound, not a difference made each turn.
    const char *const last = end - room;
    // Walked while it can be, with each other answer amid the short ones
    // taken apart here.
    while (last - q >= separator_block_bytes - 1) {
        short_decimal_walk walk = walk_short_decimals(q, last, element, row_end, form);
        if (walk.element != element) {
            p = walk.p;
            element = walk.element;
            after_short = true;
        }
        q = walk.q;
        if (walk.blocks_done)
            break;
        if (!take_other_apart(q, p, element, after_short, end))
            return {p, element};
        // It may end at a byte that is not white space, which then starts
        // the next answer: walked from there, as the loop after the blocks
        // goes on from there too, so that where the blocks end makes no
        // difference to what the run takes.
        if (element == row_end)
            return {p, element};
    }
    while (element < row_end && q <= last) {
        // The answers that the room left surely holds, each taking at most
        // short_decimal_span bytes, or a byte of white space more: among
        // them, only the row's end is looked for.
        std::size_t sure = static_cast<std::size_t>(last - q) / short_decimal_span + 1;
        float *sure_end = static_cast<std::size_t>(row_end - element) < sure ? row_end : element + sure;
        short_decimal found = recognise_short_decimal(q);
        if (found.taken) {
            do {
                *element++ = exact_decimal_fraction_to_float(found.significand, found.fraction, found.negative);
                p = found.end;
                // The white space that ended it.
                q = p + 1;
                if (element == sure_end)
                    break;
                found = recognise_short_decimal(q);
                // One byte of white space more, as of a line ended by \r\n,
                // counted as an answer among the sure ones.
                if (!found.taken && is_space(static_cast<unsigned char>(*q)) && --sure_end != element)
                    found = recognise_short_decimal(++q);
            } while (found.taken);
            after_short = true;
            // At the sure end, whose bound the next turn looks at again.
            if (found.taken)
                continue;
        }
        // More white space than the one byte after the last answer
        // (which takes no answer either), looked for only here.
        if (is_space(static_cast<unsigned char>(*q))) {
            ++q;
            continue;
        }
        if (!take_other_apart(q, p, element, after_short, end))
            break;
    }
    return {p, element};
}

// Apart from the loop of buffered decimals, in the caller: the same loop
// here, after the lanes, took 13 to 18% more time for %.18e and shortest,
// whose answers the lanes leave to it.
ROW_EXTREMES_NEVER_INLINE decimal_run scan_decimals_in_lanes(const char *p, const char *end, float *element,
                                                             float *row_end, walk_form form)
{
    // Fewer answers than a window's lanes: the lanes go on no further.
    constexpr std::ptrdiff_t window_answers = 4;
    if (form != walk_form::chosen || !lanes_walk || end - p < buffered_decimal_room)
        return {p, element};
    // Short of the room the loop needs, which takes no answer in the
    // buffer's last bytes either: the lanes take no answer it would not.
    const char *const last = end - buffered_decimal_room;
    for (;;) {
        decimal_lanes_run lanes = walk_decimals_in_lanes(p, last, element, row_end);
        bool window = lanes.element - element >= window_answers;
        p = lanes.q;
        element = lanes.element;
        if (!window || element == row_end || !scan_buffered_decimal(p, end, *element))
            return {p, element};
        ++element;
    }
}

float_answer scan_float_in_full(text_input &in)
{
    if (skip_space(in) < 0) {
        float_answer answer{};
        answer.status = end_status(in);
        return answer;
    }
    const char *start = in.next();
    answer_parts parts = recognise_answer<true>(start, in.end(), false);
    if (parts.form == answer_form::unfinished)
        return scan_long_answer(in);
    in.consume_to(parts.end);
    return answer_of(parts, start);
}

void take_rest_of_answer(text_input &in, answer_text &text, bool may_read)
{
    for (;;) {
        int c = in.peek_buffered();
        // Read only as far as the quote shows.
        if (c < 0 && may_read && !text.cut)
            c = in.peek();
        if (c < 0 || is_space(c))
            return;
        char byte = static_cast<char>(c);
        add_to_quote(text, &byte, &byte + 1);
        in.consume_to(in.next() + 1);
    }
}
