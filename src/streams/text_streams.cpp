#include "streams/text_streams.h"

#include <cstring>

#include "numbers/number_format.h"
#include "streams/standard_streams.h"

void open_text_streams(text_streams &io, read_function read, void *source, std::size_t input_capacity,
                       write_function write, void *sink, std::size_t output_capacity)
{
    io.in = text_input{};
    io.in.data.reset(input_capacity);
    io.in.read = read;
    io.in.source = source;
    io.in.tied = &io.out;
    io.out = text_output{};
    io.out.data.reset(output_capacity < minimum_output_capacity ? minimum_output_capacity : output_capacity);
    io.out.write = write;
    io.out.sink = sink;
    open_error_output(io, write, sink);
}

void open_error_output(text_streams &io, write_function error_write, void *error_sink)
{
    io.err = text_output{};
    io.err.data.reset(minimum_output_capacity);
    io.err.write = error_write;
    io.err.sink = error_sink;
}

void open_standard_streams(text_streams &io)
{
    open_text_streams(io, read_standard_input, nullptr, standard_input_capacity, write_standard_output, nullptr,
                      standard_output_capacity);
    open_error_output(io, write_standard_error, nullptr);
    enlarge_output_pipe(standard_output_capacity);
}

bool refill_input(text_input &in)
{
    if (in.ended)
        return false;
    if (in.tied) {
        flush_output(*in.tied);
        if (in.typed && in.tied->error) {
            in.ended = true;
            in.position = in.length = 0;
            return false;
        }
    }
    long count = in.read(in.source, in.data.data(), in.data.size());
    if (count <= 0) {
        in.ended = true;
        in.error = static_cast<int>(-count);
        in.position = in.length = 0;
        return false;
    }
    in.position = 0;
    in.length = static_cast<std::size_t>(count);
    if (in.tied)
        in.tied_at_read = in.tied->flushed;
    in.read_ended_line = in.data[in.length - 1] == '\n';
    return true;
}

void drop_buffered_line(text_input &in)
{
    while (in.position < in.length)
        if (in.data[in.position++] == '\n')
            return;
}

bool prompt_line_open(const text_streams &io)
{
    return io.out.flushed + io.out.length != io.in.tied_at_read || !io.in.read_ended_line;
}

void flush_output(text_output &out)
{
    // After a failed write the rest is dropped: the error is what gets
    // reported, and writing on would only fail again.
    if (out.error == 0 && out.length > 0) {
        out.error = out.write(out.sink, out.data.data(), out.length);
        out.flushed += out.length;
    }
    out.length = 0;
}

void report_failure(text_streams &io, const std::string &message)
{
    if (io.in.typed && prompt_line_open(io))
        put_char(io.out, '\n');
    flush_output(io.out);
    put_text(io.err, "row_extremes: ");
    put_text(io.err, message.data(), message.size());
    put_char(io.err, '\n');
    flush_output(io.err);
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
    out.length += format_int(at, value);
}

void put_fixed1(text_output &out, float value, int width)
{
    char *at = reserve_output(out, fixed1_room(width));
    out.length += format_fixed1(at, value, width);
}
