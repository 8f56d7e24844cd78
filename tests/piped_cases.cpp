/*
 * A table of runs for value-parameterized tests: each entry pairs the bytes given on standard
 * input with the exact standard output, standard error and exit status that must come back. The
 * entries are built from the shared strings above the table, which have to stay above it because
 * globals of one source file are initialised from top to bottom.
 */
#include "piped_cases.h"

namespace {

// Prompts go row by row with no line break between them, since piped answers are not echoed. A
// failing run stops after the prompt whose answer was bad.
const std::string prompts_2x2 = "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=";
// Elements take at least 6 columns with one decimal, then a space; wider values push the line out
// instead of being cut.
const std::string echo_1234 = "Ishodnaja matrica\n   1.0    2.0 \n   3.0    4.0 \n";
// Rows count from 1: 3 + 4 = 7 beats 1 + 2 = 3.
const std::string report_2x2 = "Nomer stroki c maksmalnoj summoj 2, summa 7.0\n"
                               "Nomer stroki c minimalnoj summoj 1, summa 3.0\n";

} // namespace

// Numbers end where they stop parsing, so "2.5 2 3 4" gives dimension 2 and first element .5. Sums
// are floats added left to right: 16777216 + 1 + 1 stays 16777216, 3e38 + 3e38 is inf, and 1 + 1e8
// - 1e8 is 0. Comparisons with nan are false, so row 1 remains both extremes. Inputs holding a NUL
// need the length argument, as a plain literal would stop there; \000 is written with three octal
// digits so that a following 3 or 2 stays a separate character.
const std::vector<piped_case> piped_cases = {
    // Complete runs.
    {"answers_a_line_each", "2\n1\n2\n3\n4\n", prompts_2x2 + echo_1234 + report_2x2, "", 0},
    {"answers_on_one_line", "2 1 2 3 4", prompts_2x2 + echo_1234 + report_2x2, "", 0},
    {"crlf_line_ends", "2\r\n1\r\n2\r\n3\r\n4\r\n", prompts_2x2 + echo_1234 + report_2x2, "", 0},
    {"fraction_of_dimension_is_the_first_element", "2.5 2 3 4\n",
     prompts_2x2 + "Ishodnaja matrica\n   0.5    2.0 \n   3.0    4.0 \n"
                   "Nomer stroki c maksmalnoj summoj 2, summa 7.0\nNomer stroki c minimalnoj summoj 1, summa 2.5\n",
     "", 0},
    {"hexadecimal_dimension", "0x1 -12.345\n",
     "Razmernost matricy A(1,1)=Ishodnaja matrica\n -12.3 \n"
     "Nomer stroki c maksmalnoj summoj 1, summa -12.3\nNomer stroki c minimalnoj summoj 1, summa -12.3\n",
     "", 0},
    {"octal_dimension_and_wide_fields", "02 16777217 0.1 1234567 -0",
     prompts_2x2 + "Ishodnaja matrica\n16777216.0    0.1 \n1234567.0   -0.0 \n"
                   "Nomer stroki c maksmalnoj summoj 1, summa 16777216.0\n"
                   "Nomer stroki c minimalnoj summoj 2, summa 1234567.0\n",
     "", 0},
    {"single_precision_sums", "+3 16777216 1 1 3e38 3e38 0 1 1e8 -1e8\r\n",
     "Razmernost matricy A(1,1)=A(1,2)=A(1,3)=A(2,1)=A(2,2)=A(2,3)=A(3,1)=A(3,2)=A(3,3)=Ishodnaja matrica\n"
     "16777216.0    1.0    1.0 \n"
     "300000000549775575777803994281145270272.0 300000000549775575777803994281145270272.0    0.0 \n"
     "   1.0 100000000.0 -100000000.0 \n"
     "Nomer stroki c maksmalnoj summoj 2, summa inf\nNomer stroki c minimalnoj summoj 3, summa 0.0\n",
     "", 0},
    {"not_a_number_and_infinities", "2 -nan 1 -inf 0x1.8p3",
     prompts_2x2 + "Ishodnaja matrica\n  -nan    1.0 \n  -inf   12.0 \n"
                   "Nomer stroki c maksmalnoj summoj 1, summa -nan\nNomer stroki c minimalnoj summoj 1, summa -nan\n",
     "", 0},
    {"trailing_text_is_never_read", "1 7 what follows is ignored",
     "Razmernost matricy A(1,1)=Ishodnaja matrica\n   7.0 \n"
     "Nomer stroki c maksmalnoj summoj 1, summa 7.0\nNomer stroki c minimalnoj summoj 1, summa 7.0\n",
     "", 0},

    // Bad input: one message and status 1; what was written before stays.
    {"no_input", "", "Razmernost matricy ", "row_extremes: dimension: input ended\n", 1},
    {"dimension_not_a_number", "two\n", "Razmernost matricy ", "row_extremes: dimension: not a number: \"two\"\n",
     1},
    {"dimension_zero", "0 1 2", "Razmernost matricy ", "row_extremes: dimension: \"0\" is below 1\n", 1},
    {"dimension_negative", "-3", "Razmernost matricy ", "row_extremes: dimension: \"-3\" is below 1\n", 1},
    {"dimension_beyond_32_bits", "99999999999", "Razmernost matricy ",
     "row_extremes: dimension: \"99999999999\" is too large\n", 1},
    {"element_not_a_number", "2 1 2\nthree 4\n", "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=",
     "row_extremes: A(2,1): not a number: \"three\"\n", 1},
    {"element_only_starts_a_number", "1 1e", "Razmernost matricy A(1,1)=",
     "row_extremes: A(1,1): not a number: \"1e\"\n", 1},
    {"input_ends_before_an_element", "2 1 2 3", prompts_2x2, "row_extremes: A(2,2): input ended\n", 1},
    // A NUL byte is a byte like any other, not the end of the text.
    {"nul_as_the_dimension", std::string("\0 2", 3), "Razmernost matricy ",
     "row_extremes: dimension: not a number: \"\\x00\"\n", 1},
    {"nul_as_an_element", std::string("2 1 \0 3 4", 10), "Razmernost matricy A(1,1)=A(1,2)=",
     "row_extremes: A(1,2): not a number: \"\\x00\"\n", 1},
    {"nul_after_an_element", std::string("2 1 2\0003 4", 10), "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=",
     "row_extremes: A(2,1): not a number: \"\\x003\"\n", 1},
    {"nul_inside_the_dimension", std::string("1\0002 5", 6), "Razmernost matricy A(1,1)=",
     "row_extremes: A(1,1): not a number: \"\\x002\"\n", 1},
};
