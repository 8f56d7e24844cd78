#ifndef ROW_EXTREMES_FULL_CONVERSION_H
#define ROW_EXTREMES_FULL_CONVERSION_H

// The full conversion, for what the fast one leaves: decimals of any length
// or near a halfway point, hexadecimals, infinities and NaN payloads, each
// correctly rounded as the C library reads them.

#include "numbers/answer_grammar.h"

// The magnitude of the deciding digits times the base's power exponent (10
// for decimal digits, 2 for hexadecimal).
float deciding_digits_to_float(const deciding_digits &digits, long long exponent, bool hexadecimal);

// The NaN with the characters that stood in its parentheses.
float nan_to_float(const char *payload, int length);

// The value of a whole answer that recognise_answer found in one range:
// decimal, hexadecimal, infinity or nan.
float parts_to_float(const answer_parts &parts);

// The value of an answer gone on with over several ranges: decimal,
// hexadecimal or nan.
float progress_to_float(const answer_progress &progress);

#endif
