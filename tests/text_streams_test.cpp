#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streams/text_streams.h"
#include "dialogue/matrix_entry.h"
#include "analysis/row_analysis.h"
#include "string_streams.h"

namespace {

TEST(text_streams, every_prompt_is_written_before_its_answer_is_awaited)
{
    // One line a read, as a terminal hands typed answers over.
    string_streams s("2\n1\n2\n3\n4\n", 2);
    entered_matrix entry = enter_matrix(s.io, s.mode);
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
    entered_matrix entry = enter_matrix(s.io, s.mode);
    ASSERT_EQ(entry.failure, "");
    echo_matrix(s.io, entry.matrix);
    s.io.out.flush();
    // Once before the only read that returns data, once at the end.
    EXPECT_EQ(s.writes, 2u);
}

// No read from a file can wait for anyone, so its answers need no prompt
// written before each read: the output goes out when its buffer is full and
// at the end, the same bytes in fewer writes.
TEST(text_streams, answers_from_a_file_are_read_with_no_write_before)
{
    std::string input = "20\n";
    for (int i = 0; i < 400; ++i)
        input += std::to_string(i) + "\n";
    string_streams pipe(input, 64), file(input, 64);
    file.io.in.tie(&file.io.out, false);
    for (string_streams *s : {&pipe, &file}) {
        entered_matrix entry = enter_matrix(s->io, s->mode);
        ASSERT_EQ(entry.failure, "");
        echo_matrix(s->io, entry.matrix);
        s->io.out.flush();
    }
    EXPECT_EQ(file.written, pipe.written);
    EXPECT_GT(pipe.writes, input.size() / 64);
    EXPECT_EQ(file.writes, 1u);
}

TEST(text_streams, write_error_is_kept_and_later_output_dropped)
{
    string_streams s("", 1, 1, 64);
    s.write_error = ENOSPC;
    s.io.out.put_text(std::string(200, 'x').c_str());
    s.io.out.flush();
    std::size_t writes = s.writes;
    s.io.out.put_text("more");
    s.io.out.flush();
    EXPECT_EQ(s.io.out.error(), ENOSPC);
    EXPECT_EQ(s.writes, writes);
    EXPECT_EQ(s.written, "");
}

} // namespace
