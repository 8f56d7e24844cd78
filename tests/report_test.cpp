/*
 * Checks, character for character, the echo of an entered matrix and the two-line report of its
 * extreme rows. The echo tests pass typed input through enter_matrix and then echo_matrix on the
 * same streams, and compare only what the second one wrote. The report test skips entry and hands
 * ready-made results to report_row_extremes.
 */
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "dialogue/matrix_entry.h"
#include "analysis/row_analysis.h"
#include "string_streams.h"

namespace {

const float inf = std::numeric_limits<float>::infinity();

// The echo of the matrix that the answers make.
std::string echo(const std::string &input)
{
    string_streams s(input);
    entered_matrix entry = enter_matrix(s.io, s.mode);
    EXPECT_EQ(entry.failure, "") << "input: " << input;
    // Everything written so far is prompts, so cutting at this length leaves the echo alone.
    std::size_t prompts = s.text().size();
    echo_matrix(s.io, entry.matrix);
    return s.text().substr(prompts);
}

TEST(echo_matrix, fields_are_six_wide_then_a_space)
{
    // 16777217 is 2^24 + 1, which a float cannot hold, so it becomes 16777216. -1000.25 is an
    // exact tie and rounds to the even digit, -1000.2, while 0.05 as a float lies just above the
    // tie and gives 0.1. Longer numbers widen their field and are not cut.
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
                // The first field is 0 * -1.5, so it prints as -0.0; the second is 0.25 and prints
                // as 0.2.
                float value = static_cast<float>((i * n + j) % 1999) * ((j % 3) ? 0.25f : -1.5f);
                // Makes some fields over thirty characters long, so that field widths vary within
                // a row; they still fit in the 64 bytes below.
                if ((i + j) % 17 == 0)
                    value *= 1e30f;
                char field[64];
                std::snprintf(field, sizeof field, "%6.1f ", static_cast<double>(value));
                // The program is given the rounded text, not value itself, so what it reads prints
                // back as the same field.
                input += " " + std::string(field);
                expected += field;
            }
            expected += "\n";
        }
        EXPECT_EQ(echo(input), expected) << "n = " << n;
    }
}

TEST(report_row_extremes, writes_maximum_line_then_minimum_line)
{
    // In the second case the maximum is below the minimum: the report must write what it is given
    // without comparing.
    struct report_case {
        row_extremes extremes;
        const char *text;
    } cases[] = {
        {{2, 7, 1, 3},
         "Nomer stroki c maksmalnoj summoj 2, summa 7.0\nNomer stroki c minimalnoj summoj 1, summa 3.0\n"},
        {{12, -0.5f, 3, 1234.5f},
         "Nomer stroki c maksmalnoj summoj 12, summa -0.5\nNomer stroki c minimalnoj summoj 3, summa 1234.5\n"},
        {{1, inf, 2, -inf},
         "Nomer stroki c maksmalnoj summoj 1, summa inf\nNomer stroki c minimalnoj summoj 2, summa -inf\n"},
        {{1, 16777216, 1, 0},
         "Nomer stroki c maksmalnoj summoj 1, summa 16777216.0\nNomer stroki c minimalnoj summoj 1, summa 0.0\n"},
    };
    for (const auto &c : cases) {
        string_streams s("");
        report_row_extremes(s.io, c.extremes);
        EXPECT_EQ(s.text(), c.text);
    }
}

} // namespace
