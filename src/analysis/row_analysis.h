#ifndef ROW_EXTREMES_ROW_ANALYSIS_H
#define ROW_EXTREMES_ROW_ANALYSIS_H

#include "matrix.h"
#include "streams/text_streams.h"

// The matrix must have a dimension of at least 1.
row_extremes find_row_extremes(const square_matrix &matrix);

// The line of the largest sum, then the line of the smallest.
void report_row_extremes(text_streams &io, const row_extremes &extremes);

#endif
