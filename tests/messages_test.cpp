#include <string>

#include <gtest/gtest.h>

#include "dialogue/matrix_entry.h"
#include "dialogue/messages.h"
#include "string_streams.h"

namespace {

TEST(quoted, shows_what_a_terminal_can_show_and_escapes_the_rest)
{
    struct {
        std::string bytes;
        bool cut;
        const char *quote;
    } cases[] = {
        {"1.5x", false, "\"1.5x\""},
        {"a\"b\\c", false, "\"a\\\"b\\\\c\""},
        {"12345", true, "\"12345...\""},
        // Control characters, DEL among them, never reach the terminal raw.
        {"\x1b[2J\t\r", false, "\"\\x1b[2J\\x09\\x0d\""},
        {"\x7f", false, "\"\\x7f\""},
        {"~\x7f", false, "\"~\\x7f\""},
        {std::string("a\0b", 3), false, "\"a\\x00b\""},
        // Valid UTF-8 of every length, as typed.
        {"\xc3\xa9", false, "\"\xc3\xa9\""},
        {"\xd1\x82\xd1\x80\xd0\xb8", false, "\"\xd1\x82\xd1\x80\xd0\xb8\""},
        {"\xe2\x88\x92" "1", false, "\"\xe2\x88\x92" "1\""},
        {"\xf0\x9f\x98\x80", false, "\"\xf0\x9f\x98\x80\""},
        {"\xc2\xa0", false, "\"\xc2\xa0\""},
        {"\xf4\x8f\xbf\xbf", false, "\"\xf4\x8f\xbf\xbf\""},
        // C1 controls are controls; a byte order mark shows as nothing.
        {"\xc2\x85", false, "\"\\xc2\\x85\""},
        {"\xc2\x9f", false, "\"\\xc2\\x9f\""},
        {"\xef\xbb\xbf" "3", false, "\"\\xef\\xbb\\xbf3\""},
        // Bytes that are not valid UTF-8: stray continuations, a cut
        // character, overlong forms, surrogates, beyond U+10FFFF.
        {"\x80", false, "\"\\x80\""},
        {"\xc3", false, "\"\\xc3\""},
        {"\xc3" "a", false, "\"\\xc3a\""},
        {"\xe2\x88", true, "\"\\xe2\\x88...\""},
        {"\xc0\xaf", false, "\"\\xc0\\xaf\""},
        {"\xe0\x80\xaf", false, "\"\\xe0\\x80\\xaf\""},
        {"\xf0\x80\x80\xaf", false, "\"\\xf0\\x80\\x80\\xaf\""},
        {"\xed\xa0\x80", false, "\"\\xed\\xa0\\x80\""},
        {"\xf4\x90\x80\x80", false, "\"\\xf4\\x90\\x80\\x80\""},
        {"\xf5\x80\x80\x80", false, "\"\\xf5\\x80\\x80\\x80\""},
        {"\xff\xfe" "3", false, "\"\\xff\\xfe3\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quoted(c.bytes.data(), c.bytes.size(), c.cut), c.quote) << "bytes: " << c.bytes;
}

TEST(byte_order_mark, names_the_marks_of_utf8_and_utf16)
{
    struct {
        std::string bytes;
        const char *name;
    } cases[] = {
        {"\xef\xbb\xbf" "3", "UTF-8"}, {"\xff\xfe" "3", "UTF-16"}, {"\xfe\xff", "UTF-16"},
        {"\xef\xbb", nullptr},       {"3", nullptr},             {"", nullptr},
    };
    for (const auto &c : cases) {
        const char *name = byte_order_mark(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(name ? std::string(name) : "none", c.name ? std::string(c.name) : "none") << "bytes: " << c.bytes;
    }
}

// Where the message that ends a run goes on the screen: after the prompt
// on the line of its own wherever a terminal shows the output, whoever
// feeds the input; to a file or a pipe the bytes stay as they were.
TEST(report_failure, starts_on_a_line_of_its_own_where_the_line_is_open_on_a_terminal)
{
    struct {
        bool typed;
        bool output_at_terminal;
        // The input, read whole by one read; then the output written after
        // it, a part written out and a part still buffered.
        const char *input;
        const char *written;
        const char *buffered;
        const char *screen;
    } cases[] = {
        {false, true, "2 1", "", "A(1,1)=", "A(1,1)=\nrow_extremes: m\n"},
        {false, false, "2 1", "", "A(1,1)=", "A(1,1)=row_extremes: m\n"},
        {false, true, "2 1", "", "a line\n", "a line\nrow_extremes: m\n"},
        {false, true, "2 1", "A(1,1)=", "", "A(1,1)=\nrow_extremes: m\n"},
        {false, true, "", "", "", "row_extremes: m\n"},
        {true, true, "x\n", "", "A(1,1)=", "A(1,1)=\nrow_extremes: m\n"},
        {true, false, "x\n", "", "A(1,1)=", "A(1,1)=\nrow_extremes: m\n"},
        // As many bytes buffered as written out: the count goes on forward.
        {true, true, "x\n", "A(1,1)=", "A(1,2)=", "A(1,1)=A(1,2)=\nrow_extremes: m\n"},
        // Typed, with nothing written since: the echo of the answer decides.
        {true, false, "x\n", "", "", "row_extremes: m\n"},
        {true, false, "x", "", "", "\nrow_extremes: m\n"},
    };
    for (const auto &c : cases) {
        string_streams s(c.input);
        s.mode.typed = c.typed;
        s.mode.output_at_terminal = c.output_at_terminal;
        s.io.in.peek();
        s.io.out.put_text(c.written);
        s.io.out.flush();
        s.io.out.put_text(c.buffered);
        report_failure(s.io, s.mode, "m");
        EXPECT_EQ(s.screen, c.screen) << "input: " << c.input << ", output: " << c.written << c.buffered;
    }
}

// A second message in the same read, after the prompt asked again: the
// count of bytes written since the read must see that prompt.
TEST(report_failure, a_second_message_after_a_prompt_asked_again_starts_a_line_too)
{
    string_streams s("1\nx\ny\n7\n");
    s.mode.typed = true;
    s.mode.output_at_terminal = true;
    entered_matrix entry = enter_matrix(s.io, s.mode);
    ASSERT_EQ(entry.failure, "");
    EXPECT_EQ(s.screen, "Razmernost matricy A(1,1)=\nrow_extremes: A(1,1): not a number: \"x\"\n"
                        "A(1,1)=\nrow_extremes: A(1,1): not a number: \"y\"\nA(1,1)=");
}

} // namespace
