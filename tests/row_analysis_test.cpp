/*
 * Checks find_row_extremes in two ways: against a table of small matrices with known answers, and
 * against a plain summing loop over generated matrices of 1 to 25 rows. Both build a test_matrix,
 * which keeps the rows alive during the call, and compare sums by their bits, so that a different
 * rounding or sign of zero fails. A separate test covers a NaN in the first row, and the last one
 * checks the text of the report.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/row_analysis.h"
#include "string_streams.h"

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// Owns the rows a square_matrix points into.
struct test_matrix {
    explicit test_matrix(std::vector<std::vector<float>> values) : rows(std::move(values))
    {
        for (auto &row : rows) {
            EXPECT_EQ(row.size(), rows.size()) << "the test's matrix is not square";
            pointers.push_back(row.data());
        }
        // Set last, once pointers has stopped growing, because a reallocation would leave the
        // matrix with a stale address. For the same reason rows must not be resized later, and a
        // copied test_matrix would still refer to the vectors of the one it was copied from.
        matrix = {static_cast<std::int32_t>(rows.size()), pointers.data()};
    }
    std::vector<std::vector<float>> rows;
    std::vector<float *> pointers;
    square_matrix matrix;
};

// Unlike ==, this tells -0.0 from 0.0, and takes two NaNs as the same if their bits agree.
bool same_bits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct extremes_case {
    const char *name;
    std::vector<std::vector<float>> rows;
    // In the order max_row, max_sum, min_row, min_sum, with rows counted from 1.
    row_extremes expected;
};

// Ties go to the earliest row. In order_of_addition_matters, row 1 gives 1 + 1e8 = 1e8 in single
// precision and then 0, while row 2 cancels first and gives 1, so row 2 is the largest and row 1
// the smallest. Sums start from +0.0, which is why rows of -0.0 give +0.0.
const extremes_case extremes_cases[] = {
    {"one_by_one", {{5.5f}}, {1, 5.5f, 1, 5.5f}},
    {"one_by_one_negative_zero_sums_to_positive_zero", {{-0.0f}}, {1, 0.0f, 1, 0.0f}},
    {"negative_zeros_sum_to_positive_zero", {{-0.0f, -0.0f}, {-0.0f, -0.0f}}, {1, 0.0f, 1, 0.0f}},
    {"two_by_two", {{1, 2}, {3, 4}}, {2, 7, 1, 3}},
    {"all_sums_equal_name_row_one", {{1, 2, 3}, {3, 2, 1}, {2, 2, 2}}, {1, 6, 1, 6}},
    {"equal_later_rows_do_not_replace",
     {{1, 1, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 5, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
     {2, 10, 4, 0}},
    {"strictly_larger_last_row_wins", {{1, 1, 0}, {0, 0, 0}, {2, 2, 0}}, {3, 4, 2, 0}},
    {"strictly_smaller_last_row_wins", {{1, 1, 0}, {2, 2, 0}, {-1, 0, 0}}, {2, 4, 3, -1}},
    {"order_of_addition_matters", {{1, 1e8f, -1e8f}, {1e8f, -1e8f, 1}, {0, 0, 0.5f}}, {2, 1, 1, 0}},
    {"single_precision_absorbs_small_terms", {{16777216, 1, 1}, {0, 0, 0}, {0, 0, 0}}, {1, 16777216, 2, 0}},
    {"overflow_to_infinity", {{3e38f, 3e38f}, {-3e38f, -3e38f}}, {1, inf, 2, -inf}},
    {"nan_later_row_never_wins", {{1, 1, 0}, {nan, 0, 0}, {0, 0, 0}}, {1, 2, 3, 0}},
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const extremes_case &c, std::ostream *os)
{
    *os << c.name;
}

class extremes_table : public ::testing::TestWithParam<extremes_case> {};

TEST_P(extremes_table, finds_rows_and_sums)
{
    const extremes_case &c = GetParam();
    test_matrix m(c.rows);
    row_extremes got = find_row_extremes(m.matrix);
    EXPECT_EQ(got.max_row, c.expected.max_row);
    EXPECT_EQ(got.min_row, c.expected.min_row);
    EXPECT_TRUE(same_bits(got.max_sum, c.expected.max_sum)) << got.max_sum << " vs " << c.expected.max_sum;
    EXPECT_TRUE(same_bits(got.min_sum, c.expected.min_sum)) << got.min_sum << " vs " << c.expected.min_sum;
}

// The name becomes part of the test's name, so each must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(row_analysis, extremes_table, ::testing::ValuesIn(extremes_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(row_analysis, nan_first_row_is_reported_for_both)
{
    // Comparisons with NaN are false, so neither 10 nor -10 displaces row 1. The sums are checked
    // with isnan because the bits of a NaN are not fixed.
    test_matrix m({{nan, 1, 0}, {5, 5, 0}, {-5, -5, 0}});
    row_extremes got = find_row_extremes(m.matrix);
    EXPECT_EQ(got.max_row, 1);
    EXPECT_EQ(got.min_row, 1);
    EXPECT_TRUE(std::isnan(got.max_sum));
    EXPECT_TRUE(std::isnan(got.min_sum));
}

// Rows are summed several at a time: every row must still be added left to
// right and named by its own number, whatever its place in the group. The
// values span many magnitudes, so that any other order of addition changes
// a sum. The dimensions reach past two groups, with every count of rows
// left after them, and each row in turn is made the largest and the next
// the smallest, so that every row's sum is looked at.
TEST(row_analysis, every_dimension_sums_each_row_in_order)
{
    // A fixed start gives the same matrices on every run, so a failure can be repeated.
    std::uint32_t state = 12345;
    auto next_value = [&state] {
        state = state * 1664525u + 1013904223u;
        // Bits 8 to 23 give 1 to 65536 and bits 24 to 28 a power from 2^-8 to 2^23, so magnitudes
        // run from 2^-8 to 2^39.
        float magnitude = std::ldexp(static_cast<float>(state >> 8 & 0xffff) + 1.0f, static_cast<int>(state >> 24 & 31) - 8);
        // The multiplier and the increment are both odd, so the lowest bit flips at each step and
        // the signs alternate, starting with a positive value.
        return (state & 1) ? -magnitude : magnitude;
    };
    for (std::int32_t n = 1; n <= 25; ++n) {
        std::vector<std::vector<float>> values(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(n)));
        for (auto &row : values)
            for (float &value : row)
                value = next_value();
        for (std::size_t top = 0; top < values.size(); ++top) {
            std::vector<std::vector<float>> rows = values;
            // Above every other row's sum and first in its row, so that the
            // rest of the row still rounds, step by step, into its sum.
            rows[top].front() += 0x1p46f;
            // The row after the last is the first: with n = 3 and top = 2, row index 0 is lowered.
            // Up to 25 values of at most 2^39 stay below 2^44 in sum, so 2^46 decides the order. A
            // single row would have its own increase taken away again.
            if (n > 1)
                rows[(top + 1) % rows.size()].front() -= 0x1p46f;
            // These zeros are never compared with, as row 0 sets both extremes; the strict
            // comparisons then keep the earlier of equal rows.
            row_extremes expected{0, 0, 0, 0};
            for (std::int32_t i = 0; i < n; ++i) {
                float sum = +0.0f;
                for (float value : rows[static_cast<std::size_t>(i)])
                    sum += value;
                if (i == 0 || sum > expected.max_sum)
                    expected.max_sum = sum, expected.max_row = i + 1;
                if (i == 0 || sum < expected.min_sum)
                    expected.min_sum = sum, expected.min_row = i + 1;
            }
            test_matrix m(rows);
            row_extremes got = find_row_extremes(m.matrix);
            EXPECT_EQ(got.max_row, expected.max_row) << "n = " << n << ", row " << top + 1;
            EXPECT_EQ(got.min_row, expected.min_row) << "n = " << n << ", row " << top + 1;
            EXPECT_TRUE(same_bits(got.max_sum, expected.max_sum)) << "n = " << n << ", row " << top + 1;
            EXPECT_TRUE(same_bits(got.min_sum, expected.min_sum)) << "n = " << n << ", row " << top + 1;
        }
    }
}

TEST(report_row_extremes, writes_maximum_line_then_minimum_line)
{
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
        // Fresh streams for each case, so that the text compared holds one report only.
        string_streams s("");
        report_row_extremes(s.io, c.extremes);
        EXPECT_EQ(s.text(), c.text);
    }
}

} // namespace
