#ifndef ROW_EXTREMES_SQUARE_MATRIX_H
#define ROW_EXTREMES_SQUARE_MATRIX_H

#include <cstdint>

// n rows of n floats, each row a block of its own.
struct square_matrix {
    std::int32_t dimension;
    float **rows;
};

#endif
