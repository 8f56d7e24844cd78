#ifndef ROW_EXTREMES_NUMBER_OUTPUT_H
#define ROW_EXTREMES_NUMBER_OUTPUT_H

#include <cstddef>

#include "streams/text_streams.h"

// Numbers written to a text stream, as printf would write them there.

// "%lld".
void put_int(text_output &out, long long value);
// "%W.1f" of the value widened to double.
void put_fixed1(text_output &out, float value, int width);
// Each value as put_fixed1 writes it, followed by a space: "%W.1f ".
void put_fixed1_fields(text_output &out, const float *values, std::size_t count, int width);

#endif
