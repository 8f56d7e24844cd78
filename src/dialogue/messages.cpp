#include "dialogue/messages.h"

#include <cstdio>
#include <cstring>

namespace {

bool is_continuation(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// The length of the valid UTF-8 character at p that a terminal shows as
// it is, or 0: no such character starts there. Overlong forms, surrogates
// and values past U+10FFFF are not valid; C1 controls are controls, and the
// byte order mark shows as nothing, so it is named by its bytes instead.
std::size_t shown_character(const unsigned char *p, const unsigned char *end)
{
    unsigned char lead = p[0];
    std::size_t length;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < length || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!is_continuation(p[i]))
            return 0;
    if (lead == 0xc2 && p[1] < 0xa0)
        return 0;
    if (lead == 0xef && p[1] == 0xbb && p[2] == 0xbf)
        return 0;
    return length;
}

void put_escaped(std::string &result, unsigned char c)
{
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    result += escaped;
}

// Whether the terminal's cursor stands after some text rather than at the
// start of a line. Output written since the last read decides where it
// stands; with none, a typed answer's echo does, which ends the line only if
// the answer did.
bool line_open(const text_streams &io, const dialogue_mode &mode)
{
    if (mode.typed && io.out.taken() == io.in.tied_at_read())
        return !io.in.read_ended_line();
    return io.out.last_byte() >= 0 && io.out.last_byte() != '\n';
}

} // namespace

std::string quoted(const char *bytes, std::size_t length, bool cut)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *end = p + length;
    std::string result = "\"";
    while (p < end) {
        unsigned char c = *p;
        if (c == '"' || c == '\\') {
            result += '\\';
            result += static_cast<char>(c);
            ++p;
        } else if (c >= 0x20 && c < 0x7f) {
            result += static_cast<char>(c);
            ++p;
        } else if (std::size_t shown = c >= 0x80 ? shown_character(p, end) : 0) {
            result.append(reinterpret_cast<const char *>(p), shown);
            p += shown;
        } else {
            // Raw control bytes from the input must not reach the terminal.
            put_escaped(result, c);
            ++p;
        }
    }
    result += cut ? "...\"" : "\"";
    return result;
}

const char *byte_order_mark(const char *bytes, std::size_t length)
{
    if (length >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0)
        return "UTF-8";
    if (length >= 2 && (std::memcmp(bytes, "\xff\xfe", 2) == 0 || std::memcmp(bytes, "\xfe\xff", 2) == 0))
        return "UTF-16";
    return nullptr;
}

std::string read_failure(const text_input &in)
{
    return std::string("cannot read standard input: ") + std::strerror(in.error());
}

std::string write_failure(const text_output &out)
{
    return std::string("cannot write standard output: ") + std::strerror(out.error());
}

void report_failure(text_streams &io, const dialogue_mode &mode, const std::string &message)
{
    // Bytes that go to a file or a pipe stay as they were, unless someone
    // typed the answers after the prompts there.
    if ((mode.typed || mode.output_at_terminal) && line_open(io, mode))
        io.out.put_char('\n');
    io.out.flush();
    io.err.put_text("row_extremes: ");
    io.err.put_text(message.data(), message.size());
    io.err.put_char('\n');
    io.err.flush();
}
