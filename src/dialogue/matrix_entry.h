#ifndef ROW_EXTREMES_MATRIX_ENTRY_H
#define ROW_EXTREMES_MATRIX_ENTRY_H

#include <string>

#include "square_matrix.h"

struct text_streams;

// An empty failure means the matrix is complete; otherwise it is the reason,
// worded for the user, and the matrix holds nothing.
struct matrix_entry {
    square_matrix matrix;
    std::string failure;
};

// The dialogue: the dimension, then every element, asked again where the
// input says that someone types the answers.
matrix_entry enter_matrix(text_streams &io);

#endif
