/*
 * Backs a text_streams with strings in memory: the constructor hands io three callbacks, each of
 * which gets this object back through its untyped pointer. Reads move offset through input; output
 * and errors are kept apart but also joined in screen, in the order their callbacks run.
 */
#include "string_streams.h"

#include <algorithm>
#include <cstring>

namespace {

long read_string(void *source, char *buffer, std::size_t capacity)
{
    auto &s = *static_cast<string_streams *>(source);
    // Recorded before the checks below, so a read that fails or finds the input ended leaves an
    // entry too.
    s.seen_at_read.push_back(s.written);
    if (s.offset == s.input.size() && s.read_error)
        return -s.read_error;
    std::size_t chunk = s.chunk;
    if (chunk == string_streams::one_line) {
        std::size_t line_end = s.input.find('\n', s.offset);
        // The line break is included: in "2\n1\n" at offset 0 it is found at 1, so chunk becomes
        // 2.
        chunk = line_end == std::string::npos ? s.input.size() - s.offset : line_end + 1 - s.offset;
    }
    std::size_t count = std::min({capacity, chunk, s.input.size() - s.offset});
    std::memcpy(buffer, s.input.data() + s.offset, count);
    s.offset += count;
    return static_cast<long>(count);
}

int write_string(void *sink, const char *data, std::size_t size)
{
    auto &s = *static_cast<string_streams *>(sink);
    // Counted before the error check, so refused writes count too.
    ++s.writes;
    if (s.write_error)
        return s.write_error;
    s.written.append(data, size);
    s.screen.append(data, size);
    return 0;
}

int write_error_string(void *sink, const char *data, std::size_t size)
{
    auto &s = *static_cast<string_streams *>(sink);
    s.errors.append(data, size);
    s.screen.append(data, size);
    return 0;
}

} // namespace

string_streams::string_streams(std::string input_text, std::size_t chunk_size, std::size_t input_capacity,
                               std::size_t output_capacity)
    : input(std::move(input_text)), chunk(chunk_size)
{
    open_text_streams(io, read_string, this, input_capacity, write_string, this, output_capacity);
    open_error_output(io, write_error_string, this);
}

std::string string_streams::text()
{
    io.out.flush();
    return written;
}
