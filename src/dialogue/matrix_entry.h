#ifndef ROW_EXTREMES_MATRIX_ENTRY_H
#define ROW_EXTREMES_MATRIX_ENTRY_H

#include <string>

#include "dialogue/messages.h"
#include "matrix.h"
#include "streams/text_streams.h"

// An empty failure means the matrix is complete; otherwise it is the reason,
// worded for the user, and the matrix holds nothing.
struct entered_matrix {
    square_matrix matrix;
    std::string failure;
};

// The dialogue: the dimension, then every element, asked again where
// someone types the answers.
entered_matrix enter_matrix(text_streams &io, const dialogue_mode &mode);

// The matrix as entered, a row a line.
void echo_matrix(text_streams &io, const square_matrix &matrix);

#endif
