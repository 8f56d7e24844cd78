#ifndef ROW_EXTREMES_MATRIX_H
#define ROW_EXTREMES_MATRIX_H

#include <cstdint>

// What the phases of a run hand to each other.

// n rows of n floats, each row a block of its own.
struct square_matrix {
    std::int32_t dimension;
    float **rows;
};

// The rows, counted from 1, with the largest and the smallest sum.
struct row_extremes {
    std::int32_t max_row;
    float max_sum;
    std::int32_t min_row;
    float min_sum;
};

#endif
