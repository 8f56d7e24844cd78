#include <cstdint>

#include "analysis/row_analysis.h"
#include "numbers/number_output.h"
#include "single_precision.h"

namespace {

float row_sum(const float *row, std::int32_t dimension)
{
    float sum = +0.0f;
    for (std::int32_t j = 0; j < dimension; ++j)
        sum += row[j];
    return sum;
}

// Several rows at once, each still added left to right: one row's additions
// form a chain, each waiting for the one before, and the rows' chains
// overlap. Eight keep the adder busier than four, whose chains each waited
// for the one addition before: the sums at n = 3000 took 0.23 ns per element
// where they took 0.33.
constexpr std::int32_t rows_at_once = 8;

void row_sums_at_once(float *const *rows, std::int32_t dimension, float sums[rows_at_once])
{
    float s0 = +0.0f, s1 = +0.0f, s2 = +0.0f, s3 = +0.0f, s4 = +0.0f, s5 = +0.0f, s6 = +0.0f, s7 = +0.0f;
    const float *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
    const float *r4 = rows[4], *r5 = rows[5], *r6 = rows[6], *r7 = rows[7];
    for (std::int32_t j = 0; j < dimension; ++j) {
        s0 += r0[j];
        s1 += r1[j];
        s2 += r2[j];
        s3 += r3[j];
        s4 += r4[j];
        s5 += r5[j];
        s6 += r6[j];
        s7 += r7[j];
    }
    sums[0] = s0;
    sums[1] = s1;
    sums[2] = s2;
    sums[3] = s3;
    sums[4] = s4;
    sums[5] = s5;
    sums[6] = s6;
    sums[7] = s7;
}

void take_row(row_extremes &extremes, std::int32_t i, float sum)
{
    // Strict comparisons: a tie keeps the lower row, and a NaN sum never
    // takes the place of another; a NaN in the first row stays in both.
    if (sum > extremes.max_sum) {
        extremes.max_sum = sum;
        extremes.max_row = i + 1;
    }
    if (sum < extremes.min_sum) {
        extremes.min_sum = sum;
        extremes.min_row = i + 1;
    }
}

} // namespace

row_extremes find_row_extremes(const square_matrix &matrix)
{
    const std::int32_t n = matrix.dimension;
    float first = row_sum(matrix.rows[0], n);
    row_extremes extremes{1, first, 1, first};
    std::int32_t i = 1;
    for (; n - i >= rows_at_once; i += rows_at_once) {
        float sums[rows_at_once];
        row_sums_at_once(matrix.rows + i, n, sums);
        for (std::int32_t k = 0; k < rows_at_once; ++k)
            take_row(extremes, i + k, sums[k]);
    }
    for (; i < n; ++i)
        take_row(extremes, i, row_sum(matrix.rows[i], n));
    return extremes;
}

namespace {

void put_report_line(text_output &out, const char *lead, std::int32_t row, float sum)
{
    out.put_text(lead);
    put_int(out, row);
    out.put_text(", summa ");
    put_fixed1(out, sum, 3);
    out.put_char('\n');
}

} // namespace

void report_row_extremes(text_streams &io, const row_extremes &extremes)
{
    put_report_line(io.out, "Nomer stroki c maksmalnoj summoj ", extremes.max_row, extremes.max_sum);
    put_report_line(io.out, "Nomer stroki c minimalnoj summoj ", extremes.min_row, extremes.min_sum);
}
