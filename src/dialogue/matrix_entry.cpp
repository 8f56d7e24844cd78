#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "dialogue/matrix_entry.h"
#include "numbers/number_format.h"
#include "numbers/number_scan.h"
#include "streams/text_streams.h"

namespace {

std::string quoted(const answer_text &text)
{
    std::string result = "\"";
    for (std::size_t i = 0; i < text.length; ++i) {
        unsigned char c = static_cast<unsigned char>(text.bytes[i]);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // Raw control bytes from the input must not reach the terminal.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            result += escaped;
        } else {
            result += static_cast<char>(c);
        }
    }
    result += text.cut ? "...\"" : "\"";
    return result;
}

std::string read_failure(const text_input &in)
{
    return std::string("cannot read standard input: ") + std::strerror(in.error);
}

// A wrong answer typed at a terminal is refused and asked again: its
// message, and the rest of what the terminal has handed over with it, which
// is the rest of its line in the usual mode. Returns what ends the run
// instead, or nothing: the end of the input, a read error, any wrong answer
// that is piped, and output that cannot be written, which at a terminal is
// why the run ends, whatever was typed or not after the prompts it lost.
std::string refuse_answer(text_streams &io, scan_status status, const std::string &failure)
{
    if (io.in.typed && io.out.error)
        return write_failure(io.out);
    if (!io.in.typed || status == scan_status::ended || status == scan_status::read_failed)
        return failure;
    report_failure(io, failure);
    drop_buffered_line(io.in);
    return {};
}

std::string answer_failure(text_input &in, scan_status status, answer_text &text)
{
    switch (status) {
    case scan_status::ended:
        return "input ended";
    case scan_status::read_failed:
        return read_failure(in);
    default:
        take_rest_of_answer(in, text, !in.typed);
        return "not a number: " + quoted(text);
    }
}

std::string dimension_failure(text_input &in, int_answer &answer)
{
    if (answer.status != scan_status::ok)
        return "dimension: " + answer_failure(in, answer.status, answer.text);
    if (answer.value < 1)
        return "dimension: " + quoted(answer.text) + " is below 1";
    if (answer.too_large || answer.value > std::numeric_limits<std::int32_t>::max())
        return "dimension: " + quoted(answer.text) + " is too large";
    return {};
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
constexpr std::size_t text_copy = 16;
// "A(", the ten digits of the largest row number, ",".
constexpr std::size_t longest_prefix = 2 + 10 + 1;
// The ten digits of the largest column number, ")=".
constexpr std::size_t longest_column = 10 + 2;
static_assert(longest_prefix <= text_copy, "the copy takes the whole prefix");
static_assert(longest_column < text_copy, "the copy takes the whole column, and its last byte is the length");
static_assert(longest_prefix + text_copy <= output_item_reserve, "a prompt fits the room reserved for one item");

struct row_prefix {
    char text[text_copy];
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
    char text[text_copy];
};

// nullptr when there is no memory for them.
column_text *make_column_texts(std::int32_t n)
{
    auto *columns = static_cast<column_text *>(std::malloc(static_cast<std::size_t>(n) * sizeof(column_text)));
    if (!columns)
        return nullptr;
    for (std::int32_t j = 0; j < n; ++j) {
        column_text &c = columns[j];
        std::memset(c.text, 0, text_copy);
        // format_small_unsigned may write up to 10 bytes.
        std::size_t length = format_small_unsigned(c.text, static_cast<std::uint32_t>(j) + 1);
        std::memcpy(c.text + length, ")=", 2);
        c.text[text_copy - 1] = static_cast<char>(length + 2);
    }
    return columns;
}

// Writes at at, which has output_item_reserve bytes of room; returns the end.
char *put_prompt(char *at, const row_prefix &prefix, const column_text &column)
{
    std::memcpy(at, prefix.text, text_copy);
    std::memcpy(at + prefix.length, column.text, text_copy);
    return at + prefix.length + static_cast<unsigned char>(column.text[text_copy - 1]);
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
    char *const out_base = out.data.data();
    char *const limit = out_base + out.data.size() - output_item_reserve;
    char *at = out_base + out.length;
    for (std::int32_t j = first; j < last; ++j) {
        if (at > limit) {
            out.length = static_cast<std::size_t>(at - out_base);
            flush_output(out);
            at = out_base + out.length;
            if (out.error)
                return false;
        }
        at = put_prompt(at, prefix, columns[j]);
    }
    out.length = static_cast<std::size_t>(at - out_base);
    return true;
}

// A wrong answer for element (i, j): at a terminal, the prompt again after
// its message, until an answer is taken. Apart from the loop over the
// elements, so that the loop stays small.
std::string take_answer_after(text_streams &io, float_answer answer, float &element, std::int32_t i, std::int32_t j,
                              const row_prefix &prefix, const column_text *columns)
{
    for (;;) {
        if (answer.status != scan_status::ok) {
            std::string failure = refuse_answer(
                io, answer.status, element_name(i, j) + ": " + answer_failure(io.in, answer.status, answer.text));
            if (!failure.empty())
                return failure;
        }
        if (io.out.error)
            return write_failure(io.out);
        if (answer.status == scan_status::ok) {
            element = answer.value;
            return {};
        }
        if (!put_prompts(io.out, prefix, columns, j, j + 1))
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
std::string fill_row(text_streams &io, float *row, std::int32_t i, std::int32_t n, const column_text *columns)
{
    text_output &out = io.out;
    text_input &in = io.in;
    row_prefix prefix = make_row_prefix(i);
    std::int32_t j = 0;
    while (j < n) {
        const char *p = in.data.data() + in.position;
        const char *const end = in.data.data() + in.length;
        std::int32_t first = j;
        float *element = row + j;
        float *const row_end = row + n;
        while (element < row_end && scan_buffered_decimal(p, end, *element))
            ++element;
        j = static_cast<std::int32_t>(element - row);
        in.position = static_cast<std::size_t>(p - in.data.data());
        // Typed answers are pointless once the prompts cannot be shown.
        if (!put_prompts(out, prefix, columns, first, j < n ? j + 1 : j))
            return write_failure(out);
        if (j == n)
            break;
        std::string failure = take_answer_after(io, scan_float_in_full(in), row[j], i, j, prefix, columns);
        if (!failure.empty())
            return failure;
        ++j;
    }
    return {};
}

// The dimension, asked until it is one the matrix can be made with, or the
// reason the run ends.
std::string enter_dimension_and_make_matrix(text_streams &io, square_matrix &matrix, column_text *&columns)
{
    for (;;) {
        put_text(io.out, "Razmernost matricy ");
        int_answer dimension = scan_int(io.in);
        std::string failure = dimension_failure(io.in, dimension);
        if (failure.empty() && io.out.error)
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
        failure = refuse_answer(io, dimension.status, failure);
        if (!failure.empty())
            return failure;
    }
}

} // namespace

matrix_entry enter_matrix(text_streams &io)
{
    matrix_entry entry{{0, nullptr}, {}};
    square_matrix matrix{0, nullptr};
    column_text *columns = nullptr;
    entry.failure = enter_dimension_and_make_matrix(io, matrix, columns);
    if (!entry.failure.empty())
        return entry;
    for (std::int32_t i = 0; i < matrix.dimension && entry.failure.empty(); ++i)
        entry.failure = fill_row(io, matrix.rows[i], i, matrix.dimension, columns);
    std::free(columns);
    if (!entry.failure.empty()) {
        release_rows(matrix.rows, static_cast<std::size_t>(matrix.dimension));
        return entry;
    }
    entry.matrix = matrix;
    return entry;
}
