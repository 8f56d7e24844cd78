#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "dialogue/matrix_entry.h"
#include "dialogue/messages.h"
#include "memory/matrix_heap.h"
#include "numbers/number_format.h"
#include "numbers/number_output.h"
#include "numbers/number_scan.h"
#include "streams/text_streams.h"

namespace {

std::string quoted(const answer_text &text)
{
    return ::quoted(text.bytes, text.length, text.cut);
}

// A wrong answer typed at a terminal is refused and asked again: its
// message, and the rest of what the terminal has handed over with it, which
// is the rest of its line in the usual mode. Returns what ends the run
// instead, or nothing: the end of the input, a read error, any wrong answer
// that is piped, and output that cannot be written, which at a terminal is
// why the run ends, whatever was typed or not after the prompts it lost.
std::string refuse_answer(text_streams &io, const dialogue_mode &mode, scan_status status,
                          const std::string &failure)
{
    if (mode.typed && io.out.error())
        return write_failure(io.out);
    if (!mode.typed || status == scan_status::ended || status == scan_status::read_failed)
        return failure;
    report_failure(io, mode, failure);
    io.in.drop_buffered_line();
    return {};
}

// A read for typed answers waits for someone who sees the prompts: pointless
// once they cannot be written. The prompts go out first, and false says
// that they could not.
bool prompts_shown(text_streams &io, const dialogue_mode &mode)
{
    if (!mode.typed)
        return true;
    io.out.flush();
    return io.out.error() == 0;
}

// A message quotes the whole of a wrong answer, read up to the next white
// space; typed input only as far as it is buffered: a message never waits
// for typing.
std::string answer_failure(text_input &in, const dialogue_mode &mode, scan_status status, answer_text &text)
{
    switch (status) {
    case scan_status::ended:
        return "input ended";
    case scan_status::read_failed:
        return read_failure(in);
    default:
        take_rest_of_answer(in, text, !mode.typed);
        return "not a number: " + quoted(text);
    }
}

// A text that starts with a byte order mark is the file's, not a mistake
// that shows: say what it is.
std::string byte_order_mark_note(const answer_text &text)
{
    const char *mark = byte_order_mark(text.bytes, text.length);
    if (!mark)
        return {};
    return std::string(" (the input starts with a ") + mark + " byte order mark: save it as plain text without one)";
}

// A leading 0 reads the rest in octal, which surprises whoever typed 010 or
// 08: say so, with what the answer read as. A 0 alone is 0 in any base.
std::string octal_note(const int_answer &answer)
{
    const answer_text &text = answer.text;
    std::size_t sign = text.length > 0 && (text.bytes[0] == '+' || text.bytes[0] == '-');
    if (answer.base != 8 || text.length < sign + 2)
        return {};
    return " (a leading 0 makes it octal: it reads as " + std::to_string(answer.value) + ")";
}

std::string dimension_failure(text_input &in, const dialogue_mode &mode, int_answer &answer)
{
    if (answer.status != scan_status::ok) {
        std::string failure = "dimension: " + answer_failure(in, mode, answer.status, answer.text);
        return failure + byte_order_mark_note(answer.text);
    }
    const char *verdict = nullptr;
    if (answer.value < 1)
        verdict = " is below 1";
    else if (answer.too_large || answer.value > std::numeric_limits<std::int32_t>::max())
        verdict = " is too large";
    if (!verdict)
        return {};
    take_rest_of_answer(in, answer.text, !mode.typed);
    return "dimension: " + quoted(answer.text) + verdict + (answer.too_large ? "" : octal_note(answer));
}

void release_rows(float **rows, std::size_t count)
{
    while (count-- > 0)
        std::free(rows[count]);
    std::free(rows);
}

// Takes all n + 1 blocks before the first prompt, so a matrix too large for
// memory is refused before the user types any of it.
bool allocate_matrix(square_matrix &matrix, std::int32_t dimension)
{
    std::size_t n = static_cast<std::size_t>(dimension);
    const std::size_t size_limit = std::numeric_limits<std::size_t>::max();
    if (n > size_limit / sizeof(float *) || n > size_limit / sizeof(float) / n ||
        n * n * sizeof(float) > size_limit - n * sizeof(float *))
        return false;
    // Where memory is overcommitted, every row alone is granted however
    // little memory there is, and each touches a page of its own: ask for the
    // whole at once first, which is refused beyond what the machine can give.
    void *whole = std::malloc(n * sizeof(float *) + n * n * sizeof(float));
    if (!whole)
        return false;
    std::free(whole);
    matrix.rows = static_cast<float **>(std::malloc(n * sizeof(float *)));
    if (!matrix.rows)
        return false;
    heap_growth growth = prepare_heap_for_rows(n, n * sizeof(float));
    for (std::size_t i = 0; i < n; ++i) {
        matrix.rows[i] = static_cast<float *>(std::malloc(n * sizeof(float)));
        if (!matrix.rows[i]) {
            heap_rows_taken(growth);
            release_rows(matrix.rows, i);
            matrix.rows = nullptr;
            return false;
        }
        heap_row_taken(growth);
    }
    heap_rows_taken(growth);
    matrix.dimension = dimension;
    return true;
}

// The prompts of a whole row, "A(i,1)=A(i,2)=...A(i,n)=", back to back in
// one text: written out with one copy, however many there are. The text is
// made for a row number of each count of digits, which changes at row 10,
// 100 and so on, and for the rows between only the digits of the row number
// that change are patched: mostly the last, one byte a prompt.
struct row_prompts {
    char *text;
    // Where the prompt for column j starts in the text, for j from 0 to n;
    // the last is the end of the text.
    std::size_t *start;
    std::int32_t n;
    // The row number the text holds, and its digits; no digits before the
    // first row.
    char number[16];
    int digits;
};

// The longest prompt: "A(", two numbers of ten digits, "," and ")=".
constexpr std::size_t longest_prompt = 2 + 10 + 1 + 10 + 2;
// "A(" before the row number in every prompt.
constexpr std::size_t row_number_offset = 2;
constexpr std::size_t prompt_copy_block = 128;
static_assert(2 * prompt_copy_block <= text_output::minimum_capacity, "the copy has room in any output buffer");

// false when there is no memory for them.
bool make_row_prompts(row_prompts &prompts, std::int32_t n)
{
    std::size_t count = static_cast<std::size_t>(n);
    prompts = {};
    prompts.n = n;
    prompts.text = static_cast<char *>(std::malloc(count * longest_prompt + prompt_copy_block));
    prompts.start = static_cast<std::size_t *>(std::malloc((count + 1) * sizeof(std::size_t)));
    return prompts.text && prompts.start;
}

void release_row_prompts(row_prompts &prompts)
{
    std::free(prompts.text);
    std::free(prompts.start);
}

// Puts c at offset from the start of every prompt. The prompts of columns
// with as many digits are as long, so their starts are evenly spaced: a
// stride, not a load of each start, which halves the patch's work.
void patch_row_digit(row_prompts &prompts, std::size_t offset, char c)
{
    std::int32_t first = 0;
    for (std::int64_t below = 10; first < prompts.n; below *= 10) {
        std::int32_t last = below - 1 < prompts.n ? static_cast<std::int32_t>(below - 1) : prompts.n;
        std::size_t stride = prompts.start[first + 1] - prompts.start[first];
        char *at = prompts.text + prompts.start[first] + offset;
        char *const end = prompts.text + prompts.start[last] + offset;
        // Eight at a time, counted: 0.7 instructions per element fewer at
        // n = 1000 than four bounded by a difference made each turn.
        std::size_t count = static_cast<std::size_t>(end - at) / stride;
        for (; count >= 8; count -= 8, at += 8 * stride) {
            at[0] = c;
            at[stride] = c;
            at[2 * stride] = c;
            at[3 * stride] = c;
            at[4 * stride] = c;
            at[5 * stride] = c;
            at[6 * stride] = c;
            at[7 * stride] = c;
        }
        for (; at < end; at += stride)
            *at = c;
        first = last;
    }
}

// The prompts for row i, counted from 0.
void prompts_for_row(row_prompts &prompts, std::int32_t i)
{
    char number[16];
    int digits = static_cast<int>(format_int(number, i + 1LL));
    if (digits != prompts.digits) {
        char *at = prompts.text;
        for (std::int32_t j = 0; j < prompts.n; ++j) {
            prompts.start[j] = static_cast<std::size_t>(at - prompts.text);
            *at++ = 'A';
            *at++ = '(';
            std::memcpy(at, number, static_cast<std::size_t>(digits));
            at += digits;
            *at++ = ',';
            at += format_int(at, j + 1LL);
            *at++ = ')';
            *at++ = '=';
        }
        prompts.start[prompts.n] = static_cast<std::size_t>(at - prompts.text);
    } else {
        for (int d = 0; d < digits; ++d) {
            if (number[d] == prompts.number[d])
                continue;
            patch_row_digit(prompts, row_number_offset + static_cast<std::size_t>(d), number[d]);
        }
    }
    std::memcpy(prompts.number, number, static_cast<std::size_t>(digits));
    prompts.digits = digits;
}

// Writes the prompts for the elements first to last - 1 of the row;
// returns false when the output cannot be written.
bool put_prompts(text_output &out, const row_prompts &prompts, std::int32_t first, std::int32_t last)
{
    const char *from = prompts.text + prompts.start[first];
    std::size_t size = prompts.start[last] - prompts.start[first];
    // Copied in blocks of 128 bytes, which may take up to 127 bytes beyond
    // the end on both sides: a row's prompts are short, and the library's
    // copy starts a string instruction for them that costs more. Blocks of
    // 64 took 1.2 instructions per element fewer than blocks of 16, and
    // blocks of 128 take 0.4 fewer than those.
    const std::size_t most = out.capacity() - prompt_copy_block;
    while (size > 0) {
        std::size_t part = size < most ? size : most;
        char *at = out.reserve(part + prompt_copy_block).begin;
        for (std::size_t done = 0; done < part; done += prompt_copy_block)
            std::memcpy(at + done, from + done, prompt_copy_block);
        out.commit(at + part);
        from += part;
        size -= part;
    }
    return out.error() == 0;
}

std::string element_name(std::int32_t row, std::int32_t column)
{
    return "A(" + std::to_string(row + 1LL) + "," + std::to_string(column + 1LL) + ")";
}

// A wrong answer for element (i, j): at a terminal, the prompt again after
// its message, until an answer is taken. Apart from the loop over the
// elements, so that the loop stays small.
std::string take_answer_after(text_streams &io, const dialogue_mode &mode, float_answer answer, float &element,
                              std::int32_t i, std::int32_t j, const row_prompts &prompts)
{
    for (;;) {
        if (answer.status != scan_status::ok) {
            std::string failure =
                refuse_answer(io, mode, answer.status,
                              element_name(i, j) + ": " + answer_failure(io.in, mode, answer.status, answer.text));
            if (!failure.empty())
                return failure;
        }
        if (io.out.error())
            return write_failure(io.out);
        if (answer.status == scan_status::ok) {
            element = answer.value;
            return {};
        }
        if (!put_prompts(io.out, prompts, j, j + 1) || !prompts_shown(io, mode))
            return write_failure(io.out);
        answer = scan_float(io.in);
    }
}

// Prompts for and reads the elements of row i. The answers that lie whole
// in the input buffer are read first, as many as there are, and their
// prompts written after them in one run: either loop alone keeps its state
// in registers. Nothing is read meanwhile, so whoever types the answers
// still sees every prompt before the program waits for one: an answer that
// is not all there, or not a plain decimal, gets its prompt written first,
// and then the full scan, which may read.
std::string fill_row(text_streams &io, const dialogue_mode &mode, float *row, std::int32_t i, std::int32_t n,
                     row_prompts &prompts)
{
    text_output &out = io.out;
    text_input &in = io.in;
    prompts_for_row(prompts, i);
    std::int32_t j = 0;
    while (j < n) {
        const char *p = in.next();
        const char *const end = in.end();
        std::int32_t first = j;
        float *element = row + j;
        float *const row_end = row + n;
        decimal_run run = scan_buffered_run(p, end, element, row_end);
        p = run.p;
        element = run.element;
        j = static_cast<std::int32_t>(element - row);
        in.consume_to(p);
        // Typed answers are pointless once the prompts cannot be shown.
        if (!put_prompts(out, prompts, first, j < n ? j + 1 : j))
            return write_failure(out);
        if (j == n)
            break;
        if (!prompts_shown(io, mode))
            return write_failure(out);
        std::string failure = take_answer_after(io, mode, scan_float_in_full(in), row[j], i, j, prompts);
        if (!failure.empty())
            return failure;
        ++j;
    }
    return {};
}

// The dimension, asked until it is one the matrix can be made with, or the
// reason the run ends.
std::string enter_dimension_and_make_matrix(text_streams &io, const dialogue_mode &mode, square_matrix &matrix,
                                            row_prompts &prompts)
{
    for (;;) {
        io.out.put_text("Razmernost matricy ");
        if (!prompts_shown(io, mode))
            return write_failure(io.out);
        int_answer dimension = scan_int(io.in);
        std::string failure = dimension_failure(io.in, mode, dimension);
        if (failure.empty() && io.out.error())
            return write_failure(io.out);
        if (failure.empty() && allocate_matrix(matrix, static_cast<std::int32_t>(dimension.value))) {
            if (make_row_prompts(prompts, matrix.dimension))
                return {};
            release_row_prompts(prompts);
            release_rows(matrix.rows, static_cast<std::size_t>(matrix.dimension));
            matrix = {0, nullptr};
        }
        if (failure.empty())
            failure = "dimension " + std::to_string(dimension.value) + ": not enough memory for the matrix";
        failure = refuse_answer(io, mode, dimension.status, failure);
        if (!failure.empty())
            return failure;
    }
}

} // namespace

entered_matrix enter_matrix(text_streams &io, const dialogue_mode &mode)
{
    entered_matrix entry{{0, nullptr}, {}};
    square_matrix matrix{0, nullptr};
    row_prompts prompts{};
    entry.failure = enter_dimension_and_make_matrix(io, mode, matrix, prompts);
    if (!entry.failure.empty())
        return entry;
    for (std::int32_t i = 0; i < matrix.dimension && entry.failure.empty(); ++i)
        entry.failure = fill_row(io, mode, matrix.rows[i], i, matrix.dimension, prompts);
    release_row_prompts(prompts);
    if (!entry.failure.empty()) {
        release_rows(matrix.rows, static_cast<std::size_t>(matrix.dimension));
        return entry;
    }
    entry.matrix = matrix;
    return entry;
}

void echo_matrix(text_streams &io, const square_matrix &matrix)
{
    io.out.put_text("Ishodnaja matrica\n");
    const std::size_t n = static_cast<std::size_t>(matrix.dimension);
    for (std::size_t i = 0; i < n; ++i) {
        put_fixed1_fields(io.out, matrix.rows[i], n, 6);
        io.out.put_char('\n');
    }
}
