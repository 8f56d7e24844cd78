#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue/matrix_entry.h"
#include "string_streams.h"

namespace {

struct entry_run {
    entered_matrix entry;
    std::string output;
};

entry_run enter(const std::string &input)
{
    string_streams s(input);
    entry_run run{enter_matrix(s.io, s.mode), {}};
    run.output = s.text();
    return run;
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

// Runs of short decimals, the usual answers, go a way of their own; every
// other answer amid them, one alone or several in a row, and any white
// space between them, must read as it reads anywhere, row after row.
TEST(enter_matrix, short_decimals_and_others_amid_them_read_as_written)
{
    const char *short_ones[] = {"1.5", "-2.25", "7", "+0.125", "-0", "99999.9", ".5", "3."};
    const char *others[] = {"12345678.5", "1e5", "-0x1p-2", "inf", "1.23456789e+02", "0.000123457", "999999.9",
                            "16777217"};
    const char *separators[] = {" ", "\n", "\r\n", "\t ", "   "};
    const int n = 7;
    for (const char *separator : separators) {
        for (std::size_t in_a_row : {1, 2, 3}) {
            std::string input = std::to_string(n);
            std::vector<std::string> answers;
            for (int k = 0; k < n * n; ++k) {
                // Others in runs of in_a_row, every fifth answer on.
                bool other = k % 5 < static_cast<int>(in_a_row) && k % 5 != 4;
                answers.push_back(other ? others[k % 8] : short_ones[k % 8]);
                input += separator + answers.back();
            }
            SCOPED_TRACE("separated by \"" + std::string(separator) + "\", others " + std::to_string(in_a_row) +
                         " in a row");
            entry_run run = enter(input + separator);
            ASSERT_EQ(run.entry.failure, "");
            for (int k = 0; k < n * n; ++k) {
                float expected = std::strtof(answers[k].c_str(), nullptr);
                float got = run.entry.matrix.rows[k / n][k % n];
                EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << answers[k];
            }
        }
    }
}

// Nor the white space after it, whichever way the last answer is read: in
// the buffer's last bytes, or among short decimals with room after them.
TEST(enter_matrix, text_after_the_last_element_is_never_read)
{
    for (const char *input : {"1 5 garbage", "2 1 2 3 4 garbage that is long enough",
                              "2 1 2 3 1e5 garbage that is long enough"}) {
        string_streams s(input);
        entered_matrix entry = enter_matrix(s.io, s.mode);
        EXPECT_EQ(entry.failure, "") << input;
        EXPECT_EQ(*s.io.in.next(), ' ') << input;
    }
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
        // What a person typed is quoted as typed, with the reason when a
        // rule of the input that nobody sees made it wrong.
        {"1 \xd1\x82\xd1\x80\xd0\xb8", "A(1,1): not a number: \"\xd1\x82\xd1\x80\xd0\xb8\"", "Razmernost matricy A(1,1)="},
        {"1 \xe2\x88\x92" "1", "A(1,1): not a number: \"\xe2\x88\x92" "1\"", "Razmernost matricy A(1,1)="},
        {"08 1", "dimension: \"08\" is below 1 (a leading 0 makes it octal: it reads as 0)", "Razmernost matricy "},
        {"-010", "dimension: \"-010\" is below 1 (a leading 0 makes it octal: it reads as -8)", "Razmernost matricy "},
        {"+0x0", "dimension: \"+0x0\" is below 1", "Razmernost matricy "},
        {"\xef\xbb\xbf" "3\n1 2 3",
         "dimension: not a number: \"\\xef\\xbb\\xbf3\" (the input starts with a UTF-8 byte order mark: save it as "
         "plain text without one)",
         "Razmernost matricy "},
        {"\xff\xfe" "3",
         "dimension: not a number: \"\\xff\\xfe3\" (the input starts with a UTF-16 byte order mark: save it as "
         "plain text without one)",
         "Razmernost matricy "},
    };
    for (const auto &c : cases) {
        entry_run run = enter(c.input);
        EXPECT_EQ(run.entry.failure, c.failure) << "input: " << c.input;
        EXPECT_EQ(run.output, c.output) << "input: " << c.input;
    }
}

TEST(enter_matrix, read_error_is_reported)
{
    string_streams s("2 1 ");
    s.read_error = EIO;
    entered_matrix entry = enter_matrix(s.io, s.mode);
    EXPECT_EQ(entry.failure, std::string("A(1,2): cannot read standard input: ") + std::strerror(EIO));

    string_streams cut("2 1 -");
    cut.read_error = EIO;
    EXPECT_EQ(enter_matrix(cut.io, cut.mode).failure, std::string("A(1,2): cannot read standard input: ") + std::strerror(EIO));
}

TEST(enter_matrix, write_error_stops_the_dialogue)
{
    string_streams s("2\n", 1);
    s.write_error = ENOSPC;
    entered_matrix entry = enter_matrix(s.io, s.mode);
    EXPECT_EQ(entry.failure, std::string("cannot write standard output: ") + std::strerror(ENOSPC));
}

// Typed answers, one line a read: a wrong one is refused on a line of its
// own and asked again; what the screen shows leaves out the terminal's echo.
struct typed_run {
    entered_matrix entry;
    std::string screen;
    std::string errors;
};

typed_run enter_typed(const std::string &input)
{
    string_streams s(input, string_streams::one_line);
    s.mode.typed = true;
    typed_run run{enter_matrix(s.io, s.mode), {}, {}};
    s.io.out.flush();
    run.screen = s.screen;
    run.errors = s.errors;
    return run;
}

const std::string dimension_prompt = "Razmernost matricy ";

TEST(enter_matrix, typed_wrong_answers_are_asked_again)
{
    struct {
        const char *input;
        std::string screen;
        float last;
    } cases[] = {
        // The dimension: each class that is refused, then a right one.
        {"abc\n1\n5\n", dimension_prompt + "row_extremes: dimension: not a number: \"abc\"\n" + dimension_prompt +
                             "A(1,1)=", 5},
        {"0\n-5\n1\n5\n", dimension_prompt + "row_extremes: dimension: \"0\" is below 1\n" + dimension_prompt +
                                "row_extremes: dimension: \"-5\" is below 1\n" + dimension_prompt + "A(1,1)=", 5},
        {"99999999999\n0x\n-\n1\n5\n",
         dimension_prompt + "row_extremes: dimension: \"99999999999\" is too large\n" + dimension_prompt +
             "row_extremes: dimension: not a number: \"0x\"\n" + dimension_prompt +
             "row_extremes: dimension: not a number: \"-\"\n" + dimension_prompt + "A(1,1)=",
         5},
        {"2147483647\n1\n5\n",
         dimension_prompt + "row_extremes: dimension 2147483647: not enough memory for the matrix\n" +
             dimension_prompt + "A(1,1)=",
         5},
        // The rest of the line goes with the wrong answer: 5 is never taken.
        {"2\n1 y 5\n2\n3\n4\n",
         dimension_prompt + "A(1,1)=A(1,2)=\nrow_extremes: A(1,2): not a number: \"y\"\nA(1,2)=A(2,1)=A(2,2)=", 4},
        {"2\n1 2 x 4\n3\n4\n",
         dimension_prompt + "A(1,1)=A(1,2)=A(2,1)=\nrow_extremes: A(2,1): not a number: \"x\"\nA(2,1)=A(2,2)=", 4},
        // Answers that only start a number, many in a row.
        {"1\n1e\n0x\n.\n+\n7\n",
         dimension_prompt + "A(1,1)=row_extremes: A(1,1): not a number: \"1e\"\nA(1,1)=" +
             "row_extremes: A(1,1): not a number: \"0x\"\nA(1,1)=row_extremes: A(1,1): not a number: \".\"\n" +
             "A(1,1)=row_extremes: A(1,1): not a number: \"+\"\nA(1,1)=",
         7},
        // A line handed over without its line break (Ctrl-D after typing):
        // nothing is left to drop, and the message starts a line of its own.
        {"1\nab", dimension_prompt + "A(1,1)=\nrow_extremes: A(1,1): not a number: \"ab\"\nA(1,1)=", -1},
    };
    for (const auto &c : cases) {
        typed_run run = enter_typed(c.input);
        EXPECT_EQ(run.screen, c.screen) << "input: " << c.input;
        if (c.last < 0)
            continue;
        ASSERT_EQ(run.entry.failure, "") << "input: " << c.input;
        std::int32_t n = run.entry.matrix.dimension;
        EXPECT_EQ(run.entry.matrix.rows[n - 1][n - 1], c.last) << "input: " << c.input;
    }
}

TEST(enter_matrix, typed_answers_that_end_still_end_the_run)
{
    typed_run ended = enter_typed("1\nx\n");
    EXPECT_EQ(ended.entry.failure, "A(1,1): input ended");
    EXPECT_EQ(ended.errors, "row_extremes: A(1,1): not a number: \"x\"\n");
    EXPECT_EQ(enter_typed("").entry.failure, "dimension: input ended");

    string_streams s("x\n", string_streams::one_line);
    s.mode.typed = true;
    s.read_error = EIO;
    EXPECT_EQ(enter_matrix(s.io, s.mode).failure, std::string("dimension: cannot read standard input: ") + std::strerror(EIO));
}

// At a terminal, the message that ends the run stands on a line of its own
// too, as main reports it after the entry.
TEST(enter_matrix, typed_input_that_ends_is_reported_on_a_line_of_its_own)
{
    struct {
        const char *input;
        std::string screen;
    } cases[] = {
        {"", dimension_prompt + "\nrow_extremes: dimension: input ended\n"},
        {"2\n1\n", dimension_prompt + "A(1,1)=A(1,2)=\nrow_extremes: A(1,2): input ended\n"},
        {"2\n1 2 3\n", dimension_prompt + "A(1,1)=A(1,2)=A(2,1)=A(2,2)=\nrow_extremes: A(2,2): input ended\n"},
        // Ctrl-D after typing, then again: the line was never ended.
        {"2\n1 2", dimension_prompt + "A(1,1)=A(1,2)=A(2,1)=\nrow_extremes: A(2,1): input ended\n"},
    };
    for (const auto &c : cases) {
        string_streams s(c.input, string_streams::one_line);
        s.mode.typed = true;
        entered_matrix entry = enter_matrix(s.io, s.mode);
        report_failure(s.io, s.mode, entry.failure);
        EXPECT_EQ(s.screen, c.screen) << "input: " << c.input;
    }
    // Piped, the bytes stay as they were.
    string_streams piped("2\n1\n", string_streams::one_line);
    report_failure(piped.io, piped.mode, enter_matrix(piped.io, piped.mode).failure);
    EXPECT_EQ(piped.screen, dimension_prompt + "A(1,1)=A(1,2)=row_extremes: A(1,2): input ended\n");
}

// Prompts that cannot be shown end a typed run before it waits for an
// answer; piped, the first failure found is reported, as it always was.
TEST(enter_matrix, typed_run_ends_at_the_first_prompt_that_cannot_be_written)
{
    const std::string lost = std::string("cannot write standard output: ") + std::strerror(ENOSPC);
    for (const char *input : {"2\n1\n2\n3\n4\n", "x\n", ""}) {
        string_streams s(input, string_streams::one_line);
        s.mode.typed = true;
        s.write_error = ENOSPC;
        EXPECT_EQ(enter_matrix(s.io, s.mode).failure, lost) << "input: " << input;
        EXPECT_EQ(s.offset, 0u) << "input: " << input;
        EXPECT_EQ(s.errors, "") << "input: " << input;
    }
    string_streams piped("x\n", string_streams::one_line);
    piped.write_error = ENOSPC;
    EXPECT_EQ(enter_matrix(piped.io, piped.mode).failure, "dimension: not a number: \"x\"");
}

TEST(enter_matrix, piped_wrong_answers_still_end_the_run)
{
    entry_run run = enter("2\n1 y 5\n2\n3\n4\n");
    EXPECT_EQ(run.entry.failure, "A(1,2): not a number: \"y\"");
    EXPECT_EQ(run.output, "Razmernost matricy A(1,1)=A(1,2)=");
}

// The last answer ends exactly where the input does, at each of eight
// offsets after a full block: the buffer beyond what the last read gave
// still holds the block before, answers of digits and spaces, none of which
// any path may read as more of the last answer.
TEST(enter_matrix, an_answer_at_the_very_end_of_the_input_takes_no_byte_beyond_it)
{
    // The block the streams read at once, which a full buffer holds.
    const std::size_t block = std::size_t{1} << 16;
    const int n = 128;
    std::string first_block = std::to_string(n) + " ";
    int in_first_block = 0;
    while (first_block.size() + 8 <= block) {
        first_block += "1234567 ";
        ++in_first_block;
    }
    // The next answer, a 1 with zeros before it, crosses the block end.
    first_block += std::string(block - first_block.size(), '0');
    std::string middle = "1";
    for (int k = in_first_block + 1; k < n * n - 1; ++k)
        middle += " 7";
    middle += " ";
    for (const char *last : {"9", "1234567", "1e1", "-0.5", "12345678901", "0x1p3", "inf"}) {
        for (std::size_t zeros = 0; zeros < 8; ++zeros) {
            std::string input = first_block + std::string(zeros, '0') + middle + last;
            SCOPED_TRACE(std::string(last) + " ending " + std::to_string(input.size() - block) +
                         " bytes after the block");
            entry_run run = enter(input);
            ASSERT_EQ(run.entry.failure, "");
            float **rows = run.entry.matrix.rows;
            EXPECT_EQ(rows[0][0], 1234567.0f);
            EXPECT_EQ(rows[in_first_block / n][in_first_block % n], 1.0f);
            EXPECT_EQ(rows[n - 1][n - 2], 7.0f);
            EXPECT_EQ(rows[n - 1][n - 1], std::strtof(last, nullptr));
        }
    }
}

// A wrong piped answer is quoted the same wherever it lies, across a block
// end at any offset too: the whole answer, or its first 40 bytes and "...".
TEST(enter_matrix, a_wrong_answer_across_a_block_end_is_quoted_as_anywhere)
{
    const std::string long_word = std::string(45, 'w');
    // A full buffer, and the smaller blocks a pipe may hand over.
    for (std::size_t block : {std::size_t{1} << 16, std::size_t{4096}}) {
        for (const std::string &word :
             {std::string("abcdef"), std::string("1e+x9"), std::string("0x1p+q"), long_word}) {
            std::string expected =
                "A(1,2): not a number: \"" + (word.size() > 40 ? word.substr(0, 40) + "..." : word) + "\"";
            for (std::size_t before_end = 0; before_end <= word.size() + 1; ++before_end) {
                string_streams s("2 1 " + std::string(block - 4 - before_end, ' ') + word + " 2 3 4", block);
                SCOPED_TRACE(word + " starting " + std::to_string(before_end) + " bytes before the end of a block of " +
                             std::to_string(block));
                EXPECT_EQ(enter_matrix(s.io, s.mode).failure, expected);
            }
        }
    }
}

// The echo of the matrix that the answers make.
std::string echo(const std::string &input)
{
    string_streams s(input);
    entered_matrix entry = enter_matrix(s.io, s.mode);
    EXPECT_EQ(entry.failure, "") << "input: " << input;
    std::size_t prompts = s.text().size();
    echo_matrix(s.io, entry.matrix);
    return s.text().substr(prompts);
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

// Rows wider than the echo makes digits for at once, and not a multiple of
// it: each field as printf writes it, in order, none lost or repeated.
TEST(echo_matrix, rows_wider_than_a_batch_keep_every_field_in_place)
{
    for (int n : {63, 64, 65, 127, 130}) {
        std::string input = std::to_string(n);
        std::string expected = "Ishodnaja matrica\n";
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                float value = static_cast<float>((i * n + j) % 1999) * ((j % 3) ? 0.25f : -1.5f);
                if ((i + j) % 17 == 0)
                    value *= 1e30f;
                char field[64];
                std::snprintf(field, sizeof field, "%6.1f ", static_cast<double>(value));
                input += " " + std::string(field);
                expected += field;
            }
            expected += "\n";
        }
        EXPECT_EQ(echo(input), expected) << "n = " << n;
    }
}

} // namespace
