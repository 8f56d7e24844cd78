#ifndef ROW_EXTREMES_ROW_EXTREMES_H
#define ROW_EXTREMES_ROW_EXTREMES_H

#include <cstdint>
#include <string>

struct console;

struct square_matrix {
    std::int32_t dimension;
    float **rows;
};

struct row_extremes {
    std::int32_t max_row;
    float max_sum;
    std::int32_t min_row;
    float min_sum;
};

// An empty failure means the matrix is complete; otherwise it is the reason,
// worded for the user, and the matrix holds nothing.
struct matrix_entry {
    square_matrix matrix;
    std::string failure;
};

matrix_entry enter_matrix(console &io);
void echo_matrix(console &io, const square_matrix &matrix);

// The matrix must have a dimension of at least 1.
row_extremes find_row_extremes(const square_matrix &matrix);
void report_row_extremes(console &io, const row_extremes &extremes);

// Returns at once when there is no terminal to wait on.
void wait_for_key();

#endif
