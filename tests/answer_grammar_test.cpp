#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "float_bits.h"

#include "numbers/answer_grammar.h"
#include "numbers/full_conversion.h"

namespace {

// The mantissa's first step taken in a vector and in a word against the same
// rule a byte at a time, for answers ending at every byte of the word or
// vector and past it, with the point at every place or none, followed by
// every kind of byte that can or cannot continue them, with room after them
// for each step and with too little for the vector.
TEST(recognise_answer, vectors_words_and_bytes_agree)
{
    std::vector<std::string> answers = {"7", "-7", "+0", "12345678", "1234567", "-1.5", "1.", ".5", "-.5", "+.", ".",
                             "1.2.3", "12.345678", "0.0000001", "00", "0x1", "-0X.8p1", "1e5", "1e+", "inf",
                             "nan", "-", "9999999.9", "123456789012", "12345678.9", "1234567.89",
                             "-123.45678901234567", "1.234567890123456789", "0.000123457", ".12345678",
                             "-.1234567", "00000000012", "1234567.", "12345678.", "1.2345678.9",
                             "12345678901234567890123", "+0x", "0X", "-1000.123", "99999999", "-.", "5.5.",
                             "1234.5678901234567", "0000000.0000000001", "0.0000000000000001",
                             "00000000000000000000000000001.5"};
    // Up to 40 digits, past the first vector and the second, and past the
    // 19 significant digits kept: all of them significant, and with leading
    // zeros that are not, for mantissas of 16 bytes and more.
    const std::string digits = "9876543210987654321098765432109876543210";
    const std::string leading_zeros = "0000000000000098765432109876543210987654";
    for (const std::string *run : {&digits, &leading_zeros}) {
        for (std::size_t count = run == &digits ? 1 : 16; count <= run->size(); ++count) {
            for (std::size_t point_at = 0; point_at <= count + 1; ++point_at) {
                std::string mantissa = run->substr(0, count);
                // Past the digits, none.
                if (point_at <= count)
                    mantissa.insert(point_at, ".");
                answers.push_back(mantissa);
                answers.push_back("-" + mantissa);
            }
        }
    }
    // Fifteen digits that are a power of ten, then more: at 19 significant
    // digits the answer is whole, at 20 truncated, the edge of what one run
    // adds.
    for (std::size_t point_at : {1, 8, 15}) {
        for (std::size_t more = 0; more <= 9; ++more) {
            std::string mantissa = "1" + std::string(14, '0') + std::string("123456789").substr(0, more);
            mantissa.insert(point_at, ".");
            answers.push_back(mantissa);
        }
    }
    const char *followers[] = {" ",         "\n",         "e3 ",       "E-2",       ".",        "x",
                               "5",         ",",          "\0",        "e",         "e+02\n",   "e-0000007 ",
                               "e12345678", "e+1234567x", "e-",        "e+x",       "E+-1",     "e0.5",
                               "e+:5",      "e-5:",       "\xff",      "/",         ":",
                               "e+05e",     "E-99.",      "e-12-",     "e+123",     "e+1",      "e-00 ",
                               "e+9x",      "e+12",       "E+00+"};
    auto agree = [](const answer_parts &step, const answer_parts &bytes, const std::string &shown) {
        ASSERT_EQ(step.form, bytes.form) << shown;
        EXPECT_EQ(step.end, bytes.end) << shown;
        EXPECT_EQ(step.negative, bytes.negative) << shown;
        if (step.form == answer_form::decimal) {
            EXPECT_EQ(step.truncated, bytes.truncated) << shown;
            EXPECT_EQ(step.mantissa, bytes.mantissa) << shown;
            EXPECT_EQ(step.mantissa_end, bytes.mantissa_end) << shown;
            EXPECT_EQ(step.exponent, bytes.exponent) << shown;
            if (!step.truncated) {
                EXPECT_EQ(step.significand, bytes.significand) << shown;
                EXPECT_EQ(step.fraction, bytes.fraction) << shown;
            }
        }
        if (step.form == answer_form::unfinished) {
            EXPECT_EQ(step.phase, bytes.phase) << shown;
        }
    };
    for (const std::string &answer : answers) {
        for (const char *follower : followers) {
            for (std::size_t room : {8, 16}) {
                // The follower "\0" is one byte.
                std::string text = answer + std::string(follower, *follower ? std::strlen(follower) : 1) +
                                   std::string(room, ' ');
                const char *begin = text.data();
                const char *end = begin + text.size();
                std::string shown = answer + follower + " with " + std::to_string(room) + " after";
                for (bool final : {false, true}) {
                    answer_parts bytes = recognise_answer<false>(begin, end, final);
                    agree(recognise_answer<true, false, false>(begin, end, final), bytes, shown + ", words");
                    agree(recognise_answer<true, false, true>(begin, end, final), bytes, shown + ", vectors");
                }
            }
        }
    }
}

// Each byte value at each place of a block, among bytes that are separators
// and bytes that are not, marked by either form as the byte rule says: the
// signed test must hold at both ends of the byte's range.
TEST(separator_marks, vectors_and_words_mark_what_the_byte_rule_marks)
{
    for (char fill : {'5', ' ', '\x80', '\x7f', '\x21'}) {
        for (int value = 0; value < 256; ++value) {
            for (int place = 0; place < separator_block_bytes; ++place) {
                std::string block(separator_block_bytes, fill);
                block[place] = static_cast<char>(value);
                std::uint64_t expected = 0;
                for (int i = 0; i < separator_block_bytes; ++i)
                    if (is_separator(static_cast<unsigned char>(block[i])))
                        expected |= std::uint64_t{1} << i;
                SCOPED_TRACE("value " + std::to_string(value) + " at " + std::to_string(place) + " amid " +
                             std::to_string(static_cast<unsigned char>(fill)));
                EXPECT_EQ(separator_marks<false>(block.data()), expected);
                EXPECT_EQ(separator_marks<true>(block.data()), expected);
            }
        }
    }
}

// The short form, in vectors and in words, against the byte form: what it
// takes, the byte form takes as the same decimal, and it takes the answers
// it is for: a mantissa of at most seven bytes, ended by white space.
TEST(recognise_short_decimal, takes_what_bytes_take_and_no_more)
{
    const char *answers[] = {"7", "-7", "+0", "-0", "1234567", "12345678", "-1.5", "1.", ".5", "-.5", "+.", ".",
                             "-", "+", "1.2.3", "123.4567", "123456.7", "1234567.", "-.123456", ".1234567",
                             "0.0000001", "00", "0x1", "1e5", "inf", "nan", "-12.345", "999999.9", "9999999",
                             // A point at the ninth byte, digits to the sixteenth.
                             "12345678.9876543", "-12345678.9876543"};
    const char *followers[] = {" ", "\n", "\t", "\r\n", "\v", "\f", "", "x", ".", "5", ",", "e3 "};
    for (const char *answer : answers) {
        for (const char *follower : followers) {
            std::string text = std::string(answer) + follower + std::string(short_decimal_room, ' ');
            answer_parts bytes = recognise_answer<false>(text.data(), text.data() + text.size(), true);
            for (bool vectors : {false, true}) {
                std::string shown = std::string(answer) + follower + (vectors ? ", vectors" : ", words");
                short_decimal found = vectors ? recognise_short_decimal<true>(text.data())
                                              : recognise_short_decimal<false>(text.data());
                // As the byte form finds it: a decimal with no exponent, whose
                // mantissa takes at most seven bytes, then white space.
                bool short_one = bytes.form == answer_form::decimal && bytes.mantissa_end == bytes.end &&
                                 bytes.mantissa_end - bytes.mantissa <= 7 &&
                                 is_space(static_cast<unsigned char>(*bytes.end));
                EXPECT_EQ(found.taken, short_one) << shown;
                if (!found.taken)
                    continue;
                ASSERT_EQ(bytes.form, answer_form::decimal) << shown;
                EXPECT_EQ(found.end, bytes.end) << shown;
                EXPECT_EQ(found.negative, bytes.negative) << shown;
                EXPECT_FALSE(bytes.truncated) << shown;
                EXPECT_EQ(bytes.exponent, 0) << shown;
                EXPECT_EQ(found.significand, bytes.significand) << shown;
                EXPECT_EQ(found.fraction, bytes.fraction) << shown;
            }
        }
    }
}

// An answer cut in two ranges at any byte, its first part recognised and the
// rest gone on with, is the answer recognised in one: the same form, end and
// value.
TEST(continue_answer, an_answer_in_two_ranges_is_the_answer_in_one)
{
    const char *answers[] = {"12345.678e-3", "-0.000000000000000000000000000001234567890123456789e+31",
                             "1.000000059604644775390625000000000000000001", "123456789012345678901234567890",
                             "0x1.fffffep+127", "-0x.000001P-100", "nan(abc_123)", "nan(abc", "1e+", "1e-x",
                             "7.E", "0x1p", "1.5e00000000000000000000000000000000000000000003"};
    const char *followers[] = {"", " ", "x", ".5", "e5"};
    for (const char *answer : answers) {
        for (const char *follower : followers) {
            std::string text = std::string(answer) + follower;
            const char *begin = text.data();
            const char *end = begin + text.size();
            answer_parts whole = recognise_answer<false>(begin, end, true);
            for (std::size_t cut = 1; cut < text.size(); ++cut) {
                answer_parts first = recognise_answer<false>(begin, begin + cut, false);
                if (first.form != answer_form::unfinished || first.phase == answer_phase::head)
                    continue;
                answer_progress progress;
                start_progress(progress, first, begin + cut);
                const char *p = begin + cut;
                answer_form form = continue_answer(progress, p, end, true);
                std::string shown = text + " cut after " + std::to_string(cut);
                ASSERT_EQ(form, whole.form) << shown;
                EXPECT_EQ(p, whole.end) << shown;
                if (form != answer_form::not_a_number) {
                    EXPECT_EQ(bits_of(progress_to_float(progress)), bits_of(parts_to_float(whole))) << shown;
                }
            }
        }
    }
}

struct dimension_case {
    const char *text;
    answer_form form;
    std::uint64_t magnitude;
    bool negative;
    int base;
    // Where the answer ends, or the first byte it could not take.
    std::size_t end;
};

// The dimension's grammar on ranges alone, whole and cut in two at every
// byte: a range that ends inside the answer leaves it unfinished, to go on
// with at the next.
TEST(recognise_dimension, whole_and_in_two_ranges)
{
    const dimension_case cases[] = {
        {"7", answer_form::integer, 7, false, 10, 1},
        {"+42,", answer_form::integer, 42, false, 10, 3},
        {"-0x1F ", answer_form::integer, 31, true, 16, 5},
        {"0X", answer_form::not_a_number, 0, false, 16, 2},
        {"0xg", answer_form::not_a_number, 0, false, 16, 2},
        {"0", answer_form::integer, 0, false, 8, 1},
        {"08", answer_form::integer, 0, false, 8, 1},
        {"0777", answer_form::integer, 511, false, 8, 4},
        {"-", answer_form::not_a_number, 0, true, 10, 1},
        {"+-1", answer_form::not_a_number, 0, false, 10, 1},
        {".5", answer_form::not_a_number, 0, false, 10, 0},
        {"x1", answer_form::not_a_number, 0, false, 10, 0},
        {"99999999999999999999", answer_form::integer, dimension_saturation, false, 10, 20},
    };
    for (const dimension_case &c : cases) {
        const char *begin = c.text;
        const char *end = begin + std::strlen(c.text);
        for (std::size_t cut = 0; begin + cut <= end; ++cut) {
            dimension_parts parts = start_dimension();
            const char *p = begin;
            recognise_dimension(parts, p, begin + cut, false);
            std::string shown = std::string(c.text) + " cut after " + std::to_string(cut);
            if (parts.form == answer_form::unfinished) {
                EXPECT_EQ(p, begin + cut) << shown;
                recognise_dimension(parts, p, end, true);
            }
            ASSERT_EQ(parts.form, c.form) << shown;
            EXPECT_EQ(static_cast<std::size_t>(p - begin), c.end) << shown;
            EXPECT_EQ(parts.base, c.base) << shown;
            if (c.form == answer_form::integer) {
                EXPECT_EQ(parts.negative, c.negative) << shown;
                EXPECT_GE(parts.magnitude, c.magnitude) << shown;
                EXPECT_EQ(parts.magnitude >= dimension_saturation, c.magnitude >= dimension_saturation) << shown;
                if (c.magnitude < dimension_saturation) {
                    EXPECT_EQ(parts.magnitude, c.magnitude) << shown;
                }
            }
        }
    }
}

} // namespace
