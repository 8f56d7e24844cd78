#ifndef ROW_EXTREMES_ROW_ANALYSIS_H
#define ROW_EXTREMES_ROW_ANALYSIS_H

#include <cstdint>

#include "square_matrix.h"

struct row_extremes {
    std::int32_t max_row;
    float max_sum;
    std::int32_t min_row;
    float min_sum;
};

// The matrix must have a dimension of at least 1.
row_extremes find_row_extremes(const square_matrix &matrix);

#endif
