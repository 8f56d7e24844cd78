/*
 * Buffers text between the program and a pair of read and write callbacks. Output gathers in a
 * buffer that goes out when it fills and before each input refill, so prompts show before the
 * program waits for an answer. A failed write is kept in the output's error field, not returned by
 * the put functions. Opening comes first, since it sizes the buffers and sets the callbacks.
 */
#include "console.h"

#include <cstring>

#include "number_format.h"

void open_console(console &io, read_function read, void *source, std::size_t input_capacity,
                  write_function write, void *sink, std::size_t output_capacity)
{
    io.in = text_input{};
    io.in.data.resize(input_capacity);
    io.in.read = read;
    io.in.source = source;
    // Points into the same console, so io must stay at its address: a copy's input would still
    // flush the original's output.
    io.in.prompts = &io.out;
    io.out = text_output{};
    io.out.data.resize(output_capacity < minimum_output_capacity ? minimum_output_capacity : output_capacity);
    io.out.write = write;
    io.out.sink = sink;
}

void open_standard_console(console &io)
{
    open_console(io, read_standard_input, nullptr, standard_input_capacity, write_standard_output,
                 nullptr, standard_output_capacity);
}

bool refill_input(text_input &in)
{
    if (in.ended)
        return false;
    if (in.prompts)
        flush_output(*in.prompts);
    long count = in.read(in.source, in.data.data(), in.data.size());
    if (count <= 0) {
        in.ended = true;
        // A negative count carries the error number: -5 stores 5, while a count of 0 is a plain
        // end of input and stores 0.
        in.error = static_cast<int>(-count);
        in.position = in.length = 0;
        return false;
    }
    in.position = 0;
    in.length = static_cast<std::size_t>(count);
    return true;
}

void flush_output(text_output &out)
{
    // After a failed write the rest is dropped: the error is what gets
    // reported, and writing on would only fail again.
    if (out.error == 0 && out.length > 0)
        out.error = out.write(out.sink, out.data.data(), out.length);
    out.length = 0;
}

std::string write_failure(const text_output &out)
{
    return std::string("cannot write standard output: ") + std::strerror(out.error);
}

void put_text(text_output &out, const char *text, std::size_t size)
{
    while (size > 0) {
        if (out.length == out.data.size())
            flush_output(out);
        // With 10 of 100 bytes free, a text of 25 goes in as 10, then a flush, then 15.
        std::size_t room = out.data.size() - out.length;
        std::size_t part = size < room ? size : room;
        std::memcpy(out.data.data() + out.length, text, part);
        out.length += part;
        text += part;
        size -= part;
    }
}

void put_text(text_output &out, const char *text)
{
    put_text(out, text, std::strlen(text));
}

void put_int(text_output &out, long long value)
{
    char *at = reserve_output(out, output_item_reserve);
    // Grows by the bytes written, which may be fewer than were reserved.
    out.length += format_int(at, value);
}

void put_fixed1(text_output &out, float value, int width)
{
    char *at = reserve_output(out, fixed1_room(width));
    out.length += format_fixed1(at, value, width);
}
