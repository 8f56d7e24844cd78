#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

program_run run_piped(const std::string &input, std::vector<std::string> arguments = {})
{
    program_options options;
    options.input = input;
    options.arguments = std::move(arguments);
    return run_program(options);
}

struct dialogue_case {
    const char *name;
    std::string input;
    std::string out;
};

const std::string report_2x2 = "Nomer stroki c maksmalnoj summoj 2, summa 7.0\n"
                               "Nomer stroki c minimalnoj summoj 1, summa 3.0\n";

const dialogue_case dialogue_cases[] = {
    {"answers_a_line_each", "2\n1\n2\n3\n4\n",
     "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=Ishodnaja matrica\n   1.0    2.0 \n   3.0    4.0 \n" +
         report_2x2},
    {"answers_on_one_line", "2 1 2 3 4",
     "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=Ishodnaja matrica\n   1.0    2.0 \n   3.0    4.0 \n" +
         report_2x2},
    {"fraction_of_dimension_is_the_first_element", "2.5 2 3 4\n",
     "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=Ishodnaja matrica\n   0.5    2.0 \n   3.0    4.0 \n"
     "Nomer stroki c maksmalnoj summoj 2, summa 7.0\nNomer stroki c minimalnoj summoj 1, summa 2.5\n"},
    {"hexadecimal_dimension", "0x1 -12.345\n",
     "Razmernost matricy A(1,1)=Ishodnaja matrica\n -12.3 \n"
     "Nomer stroki c maksmalnoj summoj 1, summa -12.3\nNomer stroki c minimalnoj summoj 1, summa -12.3\n"},
    {"octal_dimension_and_wide_fields", "02 16777217 0.1 1234567 -0",
     "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=Ishodnaja matrica\n16777216.0    0.1 \n1234567.0   -0.0 \n"
     "Nomer stroki c maksmalnoj summoj 1, summa 16777216.0\nNomer stroki c minimalnoj summoj 2, summa 1234567.0\n"},
    {"single_precision_sums", "+3 16777216 1 1 3e38 3e38 0 1 1e8 -1e8\r\n",
     "Razmernost matricy A(1,1)=A(1,2)=A(1,3)=A(2,1)=A(2,2)=A(2,3)=A(3,1)=A(3,2)=A(3,3)=Ishodnaja matrica\n"
     "16777216.0    1.0    1.0 \n"
     "300000000549775575777803994281145270272.0 300000000549775575777803994281145270272.0    0.0 \n"
     "   1.0 100000000.0 -100000000.0 \n"
     "Nomer stroki c maksmalnoj summoj 2, summa inf\nNomer stroki c minimalnoj summoj 3, summa 0.0\n"},
    {"trailing_text_is_never_read", "1 7 what follows is ignored",
     "Razmernost matricy A(1,1)=Ishodnaja matrica\n   7.0 \n"
     "Nomer stroki c maksmalnoj summoj 1, summa 7.0\nNomer stroki c minimalnoj summoj 1, summa 7.0\n"},
};

void PrintTo(const dialogue_case &c, std::ostream *os)
{
    *os << c.name;
}

class piped_dialogue : public ::testing::TestWithParam<dialogue_case> {};

TEST_P(piped_dialogue, writes_exactly_the_expected_text)
{
    const dialogue_case &c = GetParam();
    program_run run = run_piped(c.input);
    ASSERT_FALSE(run.timed_out) << "input: " << c.input;
    EXPECT_EQ(run.status, 0) << "input: " << c.input;
    EXPECT_EQ(run.out, c.out) << "input: " << c.input;
    EXPECT_EQ(run.err, "") << "input: " << c.input;
}

INSTANTIATE_TEST_SUITE_P(program, piped_dialogue, ::testing::ValuesIn(dialogue_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(program, command_line_arguments_change_nothing)
{
    program_run plain = run_piped("2 1 2 3 4");
    program_run with_arguments = run_piped("2 1 2 3 4", {"--help", "-x", "5"});
    EXPECT_EQ(with_arguments.status, 0);
    EXPECT_EQ(with_arguments.out, plain.out);
    EXPECT_EQ(with_arguments.err, "");
}

struct bad_input_case {
    const char *name;
    std::string input;
    std::string out;
    std::string err;
};

const bad_input_case bad_input_cases[] = {
    {"no_input", "", "Razmernost matricy ", "row_extremes: dimension: input ended\n"},
    {"dimension_not_a_number", "two\n", "Razmernost matricy ", "row_extremes: dimension: not a number: \"two\"\n"},
    {"dimension_zero", "0 1 2", "Razmernost matricy ", "row_extremes: dimension: \"0\" is below 1\n"},
    {"dimension_negative", "-3", "Razmernost matricy ", "row_extremes: dimension: \"-3\" is below 1\n"},
    {"dimension_beyond_32_bits", "99999999999", "Razmernost matricy ",
     "row_extremes: dimension: \"99999999999\" is too large\n"},
    {"element_not_a_number", "2 1 2\nthree 4\n", "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=",
     "row_extremes: A(2,1): not a number: \"three\"\n"},
    {"element_only_starts_a_number", "1 1e", "Razmernost matricy A(1,1)=",
     "row_extremes: A(1,1): not a number: \"1e\"\n"},
    {"input_ends_before_an_element", "2 1 2 3", "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=",
     "row_extremes: A(2,2): input ended\n"},
};

void PrintTo(const bad_input_case &c, std::ostream *os)
{
    *os << c.name;
}

class bad_input : public ::testing::TestWithParam<bad_input_case> {};

TEST_P(bad_input, ends_with_one_message_and_status_1)
{
    const bad_input_case &c = GetParam();
    program_run run = run_piped(c.input);
    ASSERT_FALSE(run.timed_out) << "input: " << c.input;
    EXPECT_EQ(run.status, 1) << "input: " << c.input;
    // What was written before the fault stays, and nothing follows it.
    EXPECT_EQ(run.out, c.out) << "input: " << c.input;
    EXPECT_EQ(run.err, c.err) << "input: " << c.input;
}

INSTANTIATE_TEST_SUITE_P(program, bad_input, ::testing::ValuesIn(bad_input_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(program, matrix_too_large_for_memory_is_refused_before_any_prompt)
{
#ifdef ROW_EXTREMES_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
#endif
    program_options options;
    options.input = "20000\n1 2 3\n";
    options.address_space = 512ULL << 20;
    program_run run = run_program(options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Razmernost matricy ");
    EXPECT_EQ(run.err, "row_extremes: dimension 20000: not enough memory for the matrix\n");
}

TEST(program, write_error_on_standard_output_is_status_1)
{
    for (const char *input : {"2 1 2 3 4", "1 5"}) {
        program_options options;
        options.input = input;
        options.output_path = "/dev/full";
        program_run run = run_program(options);
        ASSERT_FALSE(run.timed_out) << "input: " << input;
        EXPECT_EQ(run.status, 1) << "input: " << input;
        EXPECT_EQ(run.err.rfind("row_extremes: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("cannot write standard output: No space left on device\n"), std::string::npos)
            << "input: " << input << ", stderr: " << run.err;
    }
}

TEST(program, read_error_on_standard_input_is_status_1)
{
    program_options options;
    options.input_path = "/";
    program_run run = run_program(options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Razmernost matricy ");
    EXPECT_EQ(run.err, "row_extremes: dimension: cannot read standard input: Is a directory\n");
}

} // namespace
