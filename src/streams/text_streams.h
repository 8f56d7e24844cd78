#ifndef ROW_EXTREMES_TEXT_STREAMS_H
#define ROW_EXTREMES_TEXT_STREAMS_H

#include <cstddef>
#include <memory>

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

private:
    std::unique_ptr<char[]> bytes;
    std::size_t count = 0;
};

// Where a writer may put its bytes: from begin to end, all free.
struct output_room {
    char *begin;
    char *end;
};

// Output gathered in a buffer and handed to its write function whole.
// Writers ask for room, write there themselves and commit what they wrote:
// a pointer handed out and taken back costs nothing in their loops.
class text_output {
public:
    // A smaller capacity is enlarged to minimum_capacity.
    void open(write_function write, void *sink, std::size_t capacity);

    // At least size bytes of room, size at most capacity(): what is buffered
    // is written first when there is less.
    output_room reserve(std::size_t size)
    {
        if (buffer.size() - length < size)
            flush();
        return {buffer.data() + length, buffer.data() + buffer.size()};
    }
    // The bytes from the room's start up to end are output.
    void commit(const char *end) { length = static_cast<std::size_t>(end - buffer.data()); }

    void put_char(char c)
    {
        *reserve(1).begin = c;
        ++length;
    }
    void put_text(const char *text, std::size_t size);
    void put_text(const char *text);

    // After a failed write the rest is dropped: the error is what gets
    // reported, and writing on would only fail again.
    void flush();

    std::size_t capacity() const { return buffer.size(); }
    // 0, or the error code of the write that failed.
    int error() const { return failed; }
    // Every byte taken so far, written or still buffered.
    unsigned long long taken() const { return flushed + length; }
    // The last byte taken, or -1 before the first.
    int last_byte() const
    {
        return length > 0 ? static_cast<unsigned char>(buffer.data()[length - 1]) : last_flushed;
    }

    // Room for any one item that writers put: room enough for it always
    // fits the buffer.
    static constexpr std::size_t minimum_capacity = 256;

private:
    text_buffer buffer;
    std::size_t length = 0;
    unsigned long long flushed = 0;
    int last_flushed = -1;
    int failed = 0;
    write_function write = nullptr;
    void *sink = nullptr;
};

// Input read in blocks into a buffer. Readers look at the buffered bytes
// as a range and say how far they took them.
class text_input {
public:
    void open(read_function read, void *source, std::size_t capacity);
    // The output to flush before every read, as std::cin is tied to
    // std::cout: the prompts. The user sees every prompt before answering
    // it, while piped answers cost no extra write. Where no read can wait
    // for anyone, as from a file, nothing is flushed before it: a write
    // of half a buffer each read cost the kernel more than the write alone,
    // as the reader of the output was often still copying the one before.
    void tie(text_output *output, bool reads_may_wait = true)
    {
        tied = output;
        flush_tied = reads_may_wait;
    }

    // The first unread buffered byte, and past the last one.
    const char *next() const { return buffer.data() + position; }
    const char *end() const { return buffer.data() + length; }
    // The bytes before p, which lies between next() and end(), are read.
    void consume_to(const char *p) { position = static_cast<std::size_t>(p - buffer.data()); }

    // Reads the next block in place of the buffered one, which must be all
    // read: false at the end of the input or on a read error.
    bool refill();

    // The next byte of input as 0..255, or -1 at its end or on a read error.
    int peek()
    {
        if (position == length && !refill())
            return -1;
        return static_cast<unsigned char>(buffer.data()[position]);
    }
    // Like peek, but never reads: -1 when nothing is buffered.
    int peek_buffered() const
    {
        return position < length ? static_cast<unsigned char>(buffer.data()[position]) : -1;
    }

    // Drops what is buffered of the current input line, its line break
    // included; never reads, so it cannot wait for a line not yet typed.
    void drop_buffered_line();

    // No more input will come: it ended, or a read failed.
    bool ended() const { return at_end; }
    // 0, or the error code of the read that failed.
    int error() const { return failed; }

    // Where the tied output stood after the last read, and whether what
    // that read delivered ended a line.
    unsigned long long tied_at_read() const { return tied_taken; }
    bool read_ended_line() const { return ended_line; }

private:
    text_buffer buffer;
    std::size_t position = 0;
    std::size_t length = 0;
    bool at_end = false;
    int failed = 0;
    read_function read = nullptr;
    void *source = nullptr;
    text_output *tied = nullptr;
    bool flush_tied = true;
    unsigned long long tied_taken = 0;
    bool ended_line = true;
};

struct text_streams {
    text_input in;
    text_output out;
    text_output err;
};

// Output in large blocks: each write to a pipe may wait for the reader and
// wake it, whatever its size. Input in blocks small enough to stay in a core's
// second-level cache, beside the output's, from the read that fills one to
// the walk over it: with blocks of 1 MiB, as large as that cache on the
// machine measured, the entry took 2 to 8% more time (entry_time, with
// each round's matrix given back, 8 ABBA rounds), and the four times as many
// reads of a file cost nothing that 20 rounds of the I/O floor could tell.
constexpr std::size_t standard_input_capacity = 1 << 18;
constexpr std::size_t standard_output_capacity = 1 << 20;

// The input tied to the output; the error stream writes where the output
// does, until open_error_output says otherwise.
void open_text_streams(text_streams &io, read_function read, void *source, std::size_t input_capacity,
                       write_function write, void *sink, std::size_t output_capacity);
void open_error_output(text_streams &io, write_function error_write, void *error_sink);
void open_standard_streams(text_streams &io);

#endif
