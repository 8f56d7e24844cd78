#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "dialogue/matrix_entry.h"
#include "dialogue/messages.h"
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
// 08: say so, with what the answer read as.
std::string octal_note(const answer_text &text, long long value)
{
    std::size_t at = text.length > 0 && (text.bytes[0] == '+' || text.bytes[0] == '-');
    if (text.length < at + 2 || text.bytes[at] != '0' || text.bytes[at + 1] == 'x' || text.bytes[at + 1] == 'X')
        return {};
    return " (a leading 0 makes it octal: it reads as " + std::to_string(value) + ")";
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
    return "dimension: " + quoted(answer.text) + verdict + (answer.too_large ? "" : octal_note(answer.text, answer.value));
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
    for (std::size_t i = 0; i < n; ++i) {
        matrix.rows[i] = static_cast<float *>(std::malloc(n * sizeof(float)));
        if (!matrix.rows[i]) {
            release_rows(matrix.rows, i);
            matrix.rows = nullptr;
            return false;
        }
    }
    matrix.dimension = dimension;
    return true;
}

// The prompt "A(i,j)=" for element (i, j), counted from 1, is made of two
// parts, each made once and copied in one fixed block: "A(i," for each row,
// "j)=" for each column, as the columns are the same in every row (counting
// them up would cost a mispredicted branch at every tenth column).
constexpr std::size_t prompt_part_size = 16;
// "A(", the ten digits of the largest row number, ",".
constexpr std::size_t longest_prefix = 2 + 10 + 1;
// The ten digits of the largest column number, ")=".
constexpr std::size_t longest_column = 10 + 2;
static_assert(longest_prefix <= prompt_part_size, "the copy takes the whole prefix");
static_assert(longest_column < prompt_part_size, "the copy takes the whole column, and its last byte is the length");
// The two copies of a prompt write this much at most.
constexpr std::size_t prompt_room = longest_prefix + prompt_part_size;
static_assert(prompt_room <= text_output::minimum_capacity, "a prompt fits any output buffer");

struct row_prefix {
    char text[prompt_part_size];
    std::size_t length;
};

row_prefix make_row_prefix(std::int32_t row)
{
    row_prefix prefix{};
    prefix.text[0] = 'A';
    prefix.text[1] = '(';
    prefix.length = 2 + format_int(prefix.text + 2, row + 1LL);
    prefix.text[prefix.length++] = ',';
    return prefix;
}

struct column_text {
    // The text, then its length in the last byte.
    char text[prompt_part_size];
};

// nullptr when there is no memory for them.
column_text *make_column_texts(std::int32_t n)
{
    auto *columns = static_cast<column_text *>(std::malloc(static_cast<std::size_t>(n) * sizeof(column_text)));
    if (!columns)
        return nullptr;
    for (std::int32_t j = 0; j < n; ++j) {
        column_text &c = columns[j];
        std::memset(c.text, 0, prompt_part_size);
        std::size_t length = format_int(c.text, j + 1LL);
        std::memcpy(c.text + length, ")=", 2);
        c.text[prompt_part_size - 1] = static_cast<char>(length + 2);
    }
    return columns;
}

// Writes at at, which has prompt_room bytes of room; returns the end.
char *put_prompt(char *at, const row_prefix &prefix, const column_text &column)
{
    std::memcpy(at, prefix.text, prompt_part_size);
    std::memcpy(at + prefix.length, column.text, prompt_part_size);
    return at + prefix.length + static_cast<unsigned char>(column.text[prompt_part_size - 1]);
}

std::string element_name(std::int32_t row, std::int32_t column)
{
    return "A(" + std::to_string(row + 1LL) + "," + std::to_string(column + 1LL) + ")";
}

// Writes the prompts for the elements first to last - 1 of a row; returns
// false when the output cannot be written.
bool put_prompts(text_output &out, const row_prefix &prefix, const column_text *columns, std::int32_t first,
                 std::int32_t last)
{
    output_room room = out.reserve(prompt_room);
    char *at = room.begin;
    for (std::int32_t j = first; j < last; ++j) {
        if (room.end - at < static_cast<std::ptrdiff_t>(prompt_room)) {
            out.commit(at);
            room = out.reserve(prompt_room);
            at = room.begin;
            if (out.error())
                return false;
        }
        at = put_prompt(at, prefix, columns[j]);
    }
    out.commit(at);
    return true;
}

// A wrong answer for element (i, j): at a terminal, the prompt again after
// its message, until an answer is taken. Apart from the loop over the
// elements, so that the loop stays small.
std::string take_answer_after(text_streams &io, const dialogue_mode &mode, float_answer answer, float &element,
                              std::int32_t i, std::int32_t j, const row_prefix &prefix, const column_text *columns)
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
        if (!put_prompts(io.out, prefix, columns, j, j + 1) || !prompts_shown(io, mode))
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
                     const column_text *columns)
{
    text_output &out = io.out;
    text_input &in = io.in;
    row_prefix prefix = make_row_prefix(i);
    std::int32_t j = 0;
    while (j < n) {
        const char *p = in.next();
        const char *const end = in.end();
        std::int32_t first = j;
        float *element = row + j;
        float *const row_end = row + n;
        while (element < row_end && scan_buffered_decimal(p, end, *element))
            ++element;
        j = static_cast<std::int32_t>(element - row);
        in.consume_to(p);
        // Typed answers are pointless once the prompts cannot be shown.
        if (!put_prompts(out, prefix, columns, first, j < n ? j + 1 : j))
            return write_failure(out);
        if (j == n)
            break;
        if (!prompts_shown(io, mode))
            return write_failure(out);
        std::string failure = take_answer_after(io, mode, scan_float_in_full(in), row[j], i, j, prefix, columns);
        if (!failure.empty())
            return failure;
        ++j;
    }
    return {};
}

// The dimension, asked until it is one the matrix can be made with, or the
// reason the run ends.
std::string enter_dimension_and_make_matrix(text_streams &io, const dialogue_mode &mode, square_matrix &matrix,
                                            column_text *&columns)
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
            columns = make_column_texts(matrix.dimension);
            if (columns)
                return {};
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
    column_text *columns = nullptr;
    entry.failure = enter_dimension_and_make_matrix(io, mode, matrix, columns);
    if (!entry.failure.empty())
        return entry;
    for (std::int32_t i = 0; i < matrix.dimension && entry.failure.empty(); ++i)
        entry.failure = fill_row(io, mode, matrix.rows[i], i, matrix.dimension, columns);
    std::free(columns);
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
