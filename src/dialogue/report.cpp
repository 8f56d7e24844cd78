/*
 * Formats the matrix and the two result lines into the buffered output. Write errors are not
 * checked here: they stay in the output for the caller to look at after its last flush.
 */
#include <cstddef>
#include <cstdint>

#include "numbers/number_format.h"
#include "dialogue/report.h"
#include "streams/text_streams.h"

namespace {

void put_report_line(text_output &out, const char *lead, std::int32_t row, float sum)
{
    put_text(out, lead);
    put_int(out, row);
    put_text(out, ", summa ", 8);
    put_fixed1(out, sum, 3);
    put_char(out, '\n');
}

} // namespace

void echo_matrix(text_streams &io, const square_matrix &matrix)
{
    put_text(io.out, "Ishodnaja matrica\n");
    text_output &out = io.out;
    // Enough for the formatter to work on many values at once, and never
    // more than the output buffer holds.
    const std::size_t room = fixed1_field_room(6);
    // Capped at 256 fields a piece: where the buffer holds that many, a row of 600 goes out as
    // 256, 256 and 88.
    const std::size_t fields_at_once = out.data.size() / room < 256 ? out.data.size() / room : 256;
    const std::size_t n = static_cast<std::size_t>(matrix.dimension);
    for (std::size_t i = 0; i < n; ++i) {
        const float *row = matrix.rows[i];
        for (std::size_t first = 0; first < n; first += fields_at_once) {
            std::size_t count = n - first < fields_at_once ? n - first : fields_at_once;
            char *at = reserve_output(out, count * room);
            at = format_fixed1_fields(at, row + first, count, 6);
            // The reservation is an upper bound, so the length is taken from where the formatter
            // stopped. The newline comes only after the row's last piece.
            out.length = static_cast<std::size_t>(at - out.data.data());
        }
        put_char(out, '\n');
    }
}

void report_row_extremes(text_streams &io, const row_extremes &extremes)
{
    put_report_line(io.out, "Nomer stroki c maksmalnoj summoj ", extremes.max_row, extremes.max_sum);
    put_report_line(io.out, "Nomer stroki c minimalnoj summoj ", extremes.min_row, extremes.min_sum);
}
