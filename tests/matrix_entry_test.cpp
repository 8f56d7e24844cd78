#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "row_extremes.h"
#include "string_console.h"

namespace {

struct entry_run {
    matrix_entry entry;
    std::string output;
};

entry_run enter(const std::string &input)
{
    string_console s(input);
    entry_run run{enter_matrix(s.io), {}};
    run.output = s.text();
    return run;
}

std::string echo(const std::string &input)
{
    string_console s(input);
    matrix_entry entry = enter_matrix(s.io);
    EXPECT_EQ(entry.failure, "") << "input: " << input;
    std::size_t prompts = s.text().size();
    echo_matrix(s.io, entry.matrix);
    return s.text().substr(prompts);
}

TEST(enter_matrix, piped_answers_run_the_prompts_together)
{
    entry_run run = enter("2\n1\n2\n3\n4\n");
    ASSERT_EQ(run.entry.failure, "");
    EXPECT_EQ(run.output, "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=");
    ASSERT_EQ(run.entry.matrix.dimension, 2);
    EXPECT_EQ(run.entry.matrix.rows[0][0], 1.0f);
    EXPECT_EQ(run.entry.matrix.rows[0][1], 2.0f);
    EXPECT_EQ(run.entry.matrix.rows[1][0], 3.0f);
    EXPECT_EQ(run.entry.matrix.rows[1][1], 4.0f);
}

TEST(enter_matrix, prompts_count_rows_and_columns_past_every_digit)
{
    const int n = 101;
    std::string input = std::to_string(n);
    std::string prompts = "Razmernost matricy ";
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            input += " " + std::to_string(i * 1000 + j);
            prompts += "A(" + std::to_string(i) + "," + std::to_string(j) + ")=";
        }
    entry_run run = enter(input + "\n");
    ASSERT_EQ(run.entry.failure, "");
    EXPECT_EQ(run.output, prompts);
    EXPECT_EQ(run.entry.matrix.rows[n - 1][n - 1], static_cast<float>(n * 1000 + n));
}

TEST(enter_matrix, dimension_answers)
{
    struct {
        const char *input;
        int dimension;
        float first;
    } cases[] = {
        {"1 9", 1, 9}, {"010 " "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 "
                          "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 8, 1},
        {"0x3 1 2 3 4 5 6 7 8 9", 3, 1}, {"+2 1 2 3 4", 2, 1},
        // The fraction is left for the first element, which takes it at once.
        {"2.5 2 3 4", 2, 0.5f},
    };
    for (const auto &c : cases) {
        entry_run run = enter(c.input);
        ASSERT_EQ(run.entry.failure, "") << "input: " << c.input;
        EXPECT_EQ(run.entry.matrix.dimension, c.dimension) << "input: " << c.input;
        EXPECT_EQ(run.entry.matrix.rows[0][0], c.first) << "input: " << c.input;
    }
    EXPECT_EQ(enter("1 9").output, "Razmernost matricy A(1,1)=");
}

TEST(enter_matrix, text_after_the_last_element_is_never_read)
{
    string_console s("1 5 garbage");
    matrix_entry entry = enter_matrix(s.io);
    EXPECT_EQ(entry.failure, "");
    EXPECT_EQ(s.io.in.data[s.io.in.position], ' ');
}

TEST(enter_matrix, bad_answers_end_the_entry_with_a_reason)
{
    struct {
        const char *input;
        const char *failure;
        const char *output;
    } cases[] = {
        {"", "dimension: input ended", "Razmernost matricy "},
        {"   \n", "dimension: input ended", "Razmernost matricy "},
        {"abc 1", "dimension: not a number: \"abc\"", "Razmernost matricy "},
        {"0x", "dimension: not a number: \"0x\"", "Razmernost matricy "},
        {"0", "dimension: \"0\" is below 1", "Razmernost matricy "},
        {"-2", "dimension: \"-2\" is below 1", "Razmernost matricy "},
        {"-99999999999", "dimension: \"-99999999999\" is below 1", "Razmernost matricy "},
        {"2147483648", "dimension: \"2147483648\" is too large", "Razmernost matricy "},
        {"99999999999", "dimension: \"99999999999\" is too large", "Razmernost matricy "},
        {"2 1 2 x 4", "A(2,1): not a number: \"x\"", "Razmernost matricy A(1,1)=A(1,2)=A(2,1)="},
        {"2 1 2", "A(2,1): input ended", "Razmernost matricy A(1,1)=A(1,2)=A(2,1)="},
        {"1 1e+q", "A(1,1): not a number: \"1e+q\"", "Razmernost matricy A(1,1)="},
        {"1 \"\x1b[2J\"", "A(1,1): not a number: \"\\\"\\x1b[2J\\\"\"", "Razmernost matricy A(1,1)="},
    };
    for (const auto &c : cases) {
        entry_run run = enter(c.input);
        EXPECT_EQ(run.entry.failure, c.failure) << "input: " << c.input;
        EXPECT_EQ(run.output, c.output) << "input: " << c.input;
    }
}

TEST(enter_matrix, read_error_is_reported)
{
    string_console s("2 1 ");
    s.read_error = EIO;
    matrix_entry entry = enter_matrix(s.io);
    EXPECT_EQ(entry.failure, std::string("A(1,2): cannot read standard input: ") + std::strerror(EIO));
}

TEST(enter_matrix, write_error_stops_the_dialogue)
{
    string_console s("2\n", 1);
    s.write_error = ENOSPC;
    matrix_entry entry = enter_matrix(s.io);
    EXPECT_EQ(entry.failure, std::string("cannot write standard output: ") + std::strerror(ENOSPC));
}

TEST(echo_matrix, fields_are_six_wide_then_a_space)
{
    struct {
        const char *input;
        const char *echo;
    } cases[] = {
        {"1 16777217", "Ishodnaja matrica\n16777216.0 \n"},
        {"1 0.1", "Ishodnaja matrica\n   0.1 \n"},
        {"1 -12.345", "Ishodnaja matrica\n -12.3 \n"},
        {"1 1234567", "Ishodnaja matrica\n1234567.0 \n"},
        {"1 -0", "Ishodnaja matrica\n  -0.0 \n"},
        {"1 -inf", "Ishodnaja matrica\n  -inf \n"},
        {"2 1 2 3 4", "Ishodnaja matrica\n   1.0    2.0 \n   3.0    4.0 \n"},
        {"2 -1000.25 1e6 nan 0.05", "Ishodnaja matrica\n-1000.2 1000000.0 \n   nan    0.1 \n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(echo(c.input), c.echo) << "input: " << c.input;
}

} // namespace
