#ifndef ROW_EXTREMES_REPORT_H
#define ROW_EXTREMES_REPORT_H

#include "analysis/row_analysis.h"
#include "square_matrix.h"

struct text_streams;

// The matrix as entered, a row a line.
void echo_matrix(text_streams &io, const square_matrix &matrix);
void report_row_extremes(text_streams &io, const row_extremes &extremes);

#endif
