#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streams/text_streams.h"
#include "dialogue/matrix_entry.h"
#include "dialogue/report.h"
#include "string_streams.h"

namespace {

TEST(text_streams, every_prompt_is_written_before_its_answer_is_awaited)
{
    // One line a read, as a terminal hands typed answers over.
    string_streams s("2\n1\n2\n3\n4\n", 2);
    matrix_entry entry = enter_matrix(s.io);
    ASSERT_EQ(entry.failure, "");
    std::vector<std::string> expected = {
        "Razmernost matricy ",
        "Razmernost matricy A(1,1)=",
        "Razmernost matricy A(1,1)=A(1,2)=",
        "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=",
        "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=",
    };
    EXPECT_EQ(s.seen_at_read, expected);
}

TEST(text_streams, piped_answers_cost_no_write_per_element)
{
    std::string input = "20\n";
    for (int i = 0; i < 400; ++i)
        input += std::to_string(i) + "\n";
    string_streams s(input);
    matrix_entry entry = enter_matrix(s.io);
    ASSERT_EQ(entry.failure, "");
    echo_matrix(s.io, entry.matrix);
    flush_output(s.io.out);
    // Once before the only read that returns data, once at the end.
    EXPECT_EQ(s.writes, 2u);
}

TEST(text_streams, output_through_a_small_buffer_keeps_every_byte)
{
    string_streams s("", 1, 1, 64);
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        put_text(s.io.out, "field ");
        put_int(s.io.out, -i);
        put_fixed1(s.io.out, static_cast<float>(i) / 4, 9);
        put_char(s.io.out, '\n');
        char line[64];
        std::snprintf(line, sizeof line, "field %d%9.1f\n", -i, static_cast<double>(static_cast<float>(i) / 4));
        expected += line;
    }
    flush_output(s.io.out);
    EXPECT_EQ(s.written, expected);
}

TEST(text_streams, write_error_is_kept_and_later_output_dropped)
{
    string_streams s("", 1, 1, 64);
    s.write_error = ENOSPC;
    put_text(s.io.out, std::string(200, 'x').c_str());
    flush_output(s.io.out);
    std::size_t writes = s.writes;
    put_text(s.io.out, "more");
    flush_output(s.io.out);
    EXPECT_EQ(s.io.out.error, ENOSPC);
    EXPECT_EQ(s.writes, writes);
    EXPECT_EQ(s.written, "");
}

} // namespace
