#ifndef ROW_EXTREMES_MESSAGES_H
#define ROW_EXTREMES_MESSAGES_H

#include <cstddef>
#include <string>

#include "streams/text_streams.h"

// Who is at the other end of the dialogue.
struct dialogue_mode {
    // Someone types the answers, who can correct a wrong one.
    bool typed = false;
    // The output shows on a terminal, where a message must not run on from
    // the prompt before it.
    bool output_at_terminal = false;
};

// Bytes of an answer between double quotes, as a person can read them:
// valid UTF-8 as it is, control characters and bytes that are not valid
// UTF-8 as \xHH, a quote or backslash after a backslash, and "..." inside
// the closing quote when cut says the answer goes on.
std::string quoted(const char *bytes, std::size_t length, bool cut);

// The name of the byte order mark that the bytes start with, such as
// "UTF-8", or nullptr.
const char *byte_order_mark(const char *bytes, std::size_t length);

std::string read_failure(const text_input &in);
std::string write_failure(const text_output &out);

// One line "row_extremes: message" on the error stream, after everything
// written before it, so the two streams show in order on a terminal. Where
// the line it would follow is open on a terminal, it starts on a line of its
// own.
void report_failure(text_streams &io, const dialogue_mode &mode, const std::string &message);

#endif
