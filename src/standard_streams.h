#ifndef ROW_EXTREMES_STANDARD_STREAMS_H
#define ROW_EXTREMES_STANDARD_STREAMS_H

#include <cstddef>

// The host's standard streams, as the read and write functions of the text
// streams take them; they never print.
long read_standard_input(void *, char *buffer, std::size_t capacity);
int write_standard_output(void *, const char *data, std::size_t size);
int write_standard_error(void *, const char *data, std::size_t size);
bool standard_input_is_terminal();

#endif
