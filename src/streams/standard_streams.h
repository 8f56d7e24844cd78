#ifndef ROW_EXTREMES_STANDARD_STREAMS_H
#define ROW_EXTREMES_STANDARD_STREAMS_H

#include <cstddef>

// The host's standard streams, as the read and write functions of the text
// streams take them; they never print.
long read_standard_input(void *, char *buffer, std::size_t capacity);
int write_standard_output(void *, const char *data, std::size_t size);
int write_standard_error(void *, const char *data, std::size_t size);
bool standard_input_is_terminal();
bool standard_output_is_terminal();
// Standard input is a file on disk, so no read from it waits for anyone.
bool standard_input_is_file();
// Standard output goes into another program, not to a console or a file.
bool standard_output_is_pipe();
// Where standard output is a pipe and the system allows it, makes the pipe
// hold a whole output buffer, so that a write rarely waits for the reader.
void enlarge_output_pipe(std::size_t size);

#endif
