#ifndef ROW_EXTREMES_NUMBER_SCAN_H
#define ROW_EXTREMES_NUMBER_SCAN_H

#include <cstddef>

struct text_input;

enum class scan_status {
    ok,
    not_a_number,
    ended,
    read_failed,
};

// The first bytes of the text the scan took, kept for the error message.
constexpr std::size_t answer_text_capacity = 40;

struct answer_text {
    char bytes[answer_text_capacity];
    std::size_t length;
    bool cut;
};

struct int_answer {
    scan_status status;
    long long value;
    // The value did not fit, and holds its sign and a magnitude of 2^40.
    bool too_large;
    answer_text text;
};

struct float_answer {
    scan_status status;
    float value;
    answer_text text;
};

// Both skip leading white space and leave the first byte that cannot
// continue the number unread. A text that only starts a number ("0x", "1e",
// a lone sign) is not a number.
int_answer scan_int(text_input &in);
float_answer scan_float(text_input &in);

// Extends the text with what stays buffered up to the next white space, so a
// message can quote the whole of a wrong answer without waiting for input.
void take_rest_of_word(text_input &in, answer_text &text);

#endif
