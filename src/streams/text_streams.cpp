/*
 * Buffers text in both directions around plain read and write functions. Output collects until the
 * buffer is full or flushed; input is refilled a block at a time, and a refill may first flush the
 * tied output. The first failure on either side is kept, and after it that side's function is not
 * called again until the stream is reopened.
 */
#include "streams/text_streams.h"

#include <cassert>
#include <cstring>

#include "streams/standard_streams.h"

void text_output::open(write_function write_to, void *to, std::size_t size)
{
    *this = text_output{};
    // With a size of 0, put_text would find no room even after a flush and never end.
    buffer.reset(size < minimum_capacity ? minimum_capacity : size);
    write = write_to;
    sink = to;
}

void text_output::flush()
{
    if (failed == 0 && length > 0) {
        failed = write(sink, buffer.data(), length);
        flushed += length;
        // Kept for last_byte(), which has no buffered byte to look at once length is 0.
        last_flushed = static_cast<unsigned char>(buffer.data()[length - 1]);
    }
    length = 0;
}

void text_output::put_text(const char *text, std::size_t size)
{
    while (size > 0) {
        if (length == buffer.size())
            flush();
        std::size_t room = buffer.size() - length;
        // 300 bytes put into an empty buffer of 256 go as 256, a flush, then 44.
        std::size_t part = size < room ? size : room;
        std::memcpy(buffer.data() + length, text, part);
        length += part;
        text += part;
        size -= part;
    }
}

void text_output::put_text(const char *text)
{
    put_text(text, std::strlen(text));
}

void text_input::open(read_function read_from, void *from, std::size_t size)
{
    *this = text_input{};
    buffer.reset(size);
    read = read_from;
    source = from;
}

bool text_input::refill()
{
    assert(position == length && "a refill drops what is buffered");
    if (at_end)
        return false;
    if (tied && flush_tied)
        tied->flush();
    long count = read(source, buffer.data(), buffer.size());
    if (count <= 0) {
        at_end = true;
        // A count of 0 leaves no error, so a plain end and a failure differ only here.
        failed = static_cast<int>(-count);
        position = length = 0;
        return false;
    }
    position = 0;
    length = static_cast<std::size_t>(count);
    if (tied)
        tied_taken = tied->taken();
    ended_line = buffer.data()[length - 1] == '\n';
    return true;
}

void text_input::drop_buffered_line()
{
    while (position < length)
        if (buffer.data()[position++] == '\n')
            return;
}

void open_text_streams(text_streams &io, read_function read, void *source, std::size_t input_capacity,
                       write_function write, void *sink, std::size_t output_capacity)
{
    io.in.open(read, source, input_capacity);
    // Opening resets the input, its tie included, so the tie has to come after.
    io.in.tie(&io.out);
    io.out.open(write, sink, output_capacity);
    open_error_output(io, write, sink);
}

void open_error_output(text_streams &io, write_function error_write, void *error_sink)
{
    io.err.open(error_write, error_sink, text_output::minimum_capacity);
}

void open_standard_streams(text_streams &io)
{
    open_text_streams(io, read_standard_input, nullptr, standard_input_capacity, write_standard_output, nullptr,
                      standard_output_capacity);
    open_error_output(io, write_standard_error, nullptr);
    // Replaces the tie made above, which flushes before every read.
    io.in.tie(&io.out, !standard_input_is_file());
    enlarge_output_pipe(standard_output_capacity);
}
