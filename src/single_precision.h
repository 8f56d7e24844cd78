#ifndef ROW_EXTREMES_SINGLE_PRECISION_H
#define ROW_EXTREMES_SINGLE_PRECISION_H

#include <cfloat>

// The results are exact only where float and double arithmetic is evaluated
// as written: the row sums are rounded to a float after every addition, the
// formatter rounds tenths by adding 2^52 to a double, and the reader divides
// exact floats once. A wider evaluation (x87) would change all three.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1
#error "float arithmetic must be evaluated in single precision"
#endif

#endif
