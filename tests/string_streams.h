#ifndef ROW_EXTREMES_TESTS_STRING_STREAMS_H
#define ROW_EXTREMES_TESTS_STRING_STREAMS_H

#include <cstddef>
#include <string>
#include <vector>

#include "dialogue/messages.h"
#include "streams/text_streams.h"

// Text streams whose input is a string handed out in chunks of a chosen size,
// and whose output is collected, with what had been written by each read.
// Its error stream is collected apart, and with the output on the screen.
struct string_streams {
    // As chunk: each read hands out one line, as a terminal does.
    static constexpr std::size_t one_line = 0;

    explicit string_streams(std::string input, std::size_t chunk = 1 << 16,
                            std::size_t input_capacity = 1 << 16, std::size_t output_capacity = 1 << 16);
    string_streams(const string_streams &) = delete;
    string_streams &operator=(const string_streams &) = delete;

    // Everything written so far, the buffer flushed first.
    std::string text();

    std::string input;
    std::size_t chunk;
    std::size_t offset = 0;
    int read_error = 0;
    int write_error = 0;
    std::string written;
    std::string errors;
    std::string screen;
    std::size_t writes = 0;
    std::vector<std::string> seen_at_read;
    text_streams io;
    // Piped answers, output to no terminal, unless a test says otherwise.
    dialogue_mode mode;
};

#endif
