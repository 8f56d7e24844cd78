#ifndef ROW_EXTREMES_TEXT_STREAMS_H
#define ROW_EXTREMES_TEXT_STREAMS_H

#include <cstddef>
#include <memory>
#include <string>

// Returns the count of bytes read, 0 at the end of the input, or the negated
// error code.
using read_function = long (*)(void *source, char *buffer, std::size_t capacity);
// Returns 0, or the error code once nothing more can be written.
using write_function = int (*)(void *sink, const char *data, std::size_t size);

// A block of bytes left as they are when it is made: a large buffer costs
// only the pages that a run writes, not a clearing of all of them first.
class text_buffer {
public:
    // A new block of the size, in place of the old one and what it held.
    void reset(std::size_t size)
    {
        bytes.reset(new char[size]);
        count = size;
    }
    char *data() { return bytes.get(); }
    const char *data() const { return bytes.get(); }
    std::size_t size() const { return count; }
    char &operator[](std::size_t i) { return bytes[i]; }
    const char &operator[](std::size_t i) const { return bytes[i]; }

private:
    std::unique_ptr<char[]> bytes;
    std::size_t count = 0;
};

struct text_output {
    text_buffer data;
    std::size_t length = 0;
    // Bytes handed to write so far; with length, where the output stands.
    unsigned long long flushed = 0;
    int error = 0;
    write_function write = nullptr;
    void *sink = nullptr;
};

struct text_input {
    text_buffer data;
    std::size_t position = 0;
    std::size_t length = 0;
    bool ended = false;
    int error = 0;
    read_function read = nullptr;
    void *source = nullptr;
    // The output tied to the input, as std::cin is to std::cout: the
    // prompts. Flushed whenever the next read may block, so the user sees
    // every prompt before answering it, while piped answers cost no extra
    // write.
    text_output *tied = nullptr;
    // Someone types the answers, who can correct a wrong one; a read waits
    // for them, which is pointless once the prompts before it could not be
    // written.
    bool typed = false;
    // Where the tied output stood after the last read, and whether what it
    // delivered ended a line: a terminal's cursor is at the start of a line
    // only if both still hold.
    unsigned long long tied_at_read = 0;
    bool read_ended_line = true;

    // The first unread buffered byte, and past the last one.
    const char *next() const { return data.data() + position; }
    const char *end() const { return data.data() + length; }
    // The bytes before p, which lies between next() and end(), are read.
    void consume_to(const char *p) { position = static_cast<std::size_t>(p - data.data()); }
    // Reads the next block in place of the buffered one, which must be all
    // read: false at the end of the input or on a read error.
    bool refill();
    int peek();
    int peek_buffered() const;
};

struct text_streams {
    text_input in;
    text_output out;
    text_output err;
};

// Large blocks: each write to a pipe may wait for the reader and wake it,
// whatever its size.
constexpr std::size_t standard_input_capacity = 1 << 20;
constexpr std::size_t standard_output_capacity = 1 << 20;
// Room for the widest single item (a float in full, its sign, padding).
constexpr std::size_t output_item_reserve = 64;
// A smaller output buffer is enlarged to this, so that any item fits whole.
constexpr std::size_t minimum_output_capacity = 256;

void open_text_streams(text_streams &io, read_function read, void *source, std::size_t input_capacity,
                       write_function write, void *sink, std::size_t output_capacity);
// Messages go to error_write, one whole line at a time.
void open_error_output(text_streams &io, write_function error_write, void *error_sink);
void open_standard_streams(text_streams &io);

bool refill_input(text_input &in);

// The next byte of input as 0..255, or -1 at its end or on a read error.
inline int peek_input(text_input &in)
{
    if (in.position == in.length && !refill_input(in))
        return -1;
    return static_cast<unsigned char>(in.data[in.position]);
}

// Like peek_input, but never reads: -1 when nothing is buffered.
inline int peek_buffered(const text_input &in)
{
    return in.position < in.length ? static_cast<unsigned char>(in.data[in.position]) : -1;
}

inline bool text_input::refill()
{
    return refill_input(*this);
}

inline int text_input::peek()
{
    return peek_input(*this);
}

inline int text_input::peek_buffered() const
{
    return ::peek_buffered(*this);
}

void flush_output(text_output &out);
std::string write_failure(const text_output &out);

// One line "row_extremes: message" on the error stream, after everything
// written before it, so the two streams show in order on a terminal. Where
// answers are typed, it starts on a line of its own.
void report_failure(text_streams &io, const std::string &message);

// Drops what is buffered of the current input line, its line break
// included; never reads, so it cannot wait for a line not yet typed.
void drop_buffered_line(text_input &in);

// Whether the terminal's cursor stands after a prompt rather than at the
// start of a line: the prompt was written after the last line typed.
bool prompt_line_open(const text_streams &io);

inline char *reserve_output(text_output &out, std::size_t size)
{
    if (out.data.size() - out.length < size)
        flush_output(out);
    return out.data.data() + out.length;
}

inline void put_char(text_output &out, char c)
{
    *reserve_output(out, 1) = c;
    ++out.length;
}

void put_text(text_output &out, const char *text, std::size_t size);
void put_text(text_output &out, const char *text);
void put_int(text_output &out, long long value);
// printf's "%W.1f" of the value widened to double.
void put_fixed1(text_output &out, float value, int width);

#endif
