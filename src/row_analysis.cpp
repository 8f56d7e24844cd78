#include <cfloat>

#include "row_analysis.h"

// The sums are part of the results: a wider evaluation would change them.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1
#error "float arithmetic must be evaluated in single precision"
#endif

namespace {

float row_sum(const float *row, std::int32_t dimension)
{
    float sum = +0.0f;
    for (std::int32_t j = 0; j < dimension; ++j)
        sum += row[j];
    return sum;
}

} // namespace

row_extremes find_row_extremes(const square_matrix &matrix)
{
    float first = row_sum(matrix.rows[0], matrix.dimension);
    row_extremes extremes{1, first, 1, first};
    for (std::int32_t i = 1; i < matrix.dimension; ++i) {
        float sum = row_sum(matrix.rows[i], matrix.dimension);
        // Strict comparisons: a tie keeps the lower row, and NaN never wins.
        if (sum > extremes.max_sum) {
            extremes.max_sum = sum;
            extremes.max_row = i + 1;
        }
        if (sum < extremes.min_sum) {
            extremes.min_sum = sum;
            extremes.min_row = i + 1;
        }
    }
    return extremes;
}
