#include <string>

#include <gtest/gtest.h>

#include "numbers/answer_grammar.h"

namespace {

// The mantissa parsed eight bytes at a time against the same rule a byte at a
// time, for answers ending at every byte of the word, followed by every
// kind of byte that can or cannot continue them.
TEST(recognise_answer, words_and_bytes_agree)
{
    const char *answers[] = {"7", "-7", "+0", "12345678", "1234567", "-1.5", "1.", ".5", "-.5", "+.", ".",
                             "1.2.3", "12.345678", "0.0000001", "00", "0x1", "-0X.8p1", "1e5", "1e+", "inf",
                             "nan", "-", "9999999.9", "123456789012", "12345678.9", "1234567.89",
                             "-123.45678901234567", "1.234567890123456789", "0.000123457", ".12345678",
                             "-.1234567", "00000000012", "1234567.", "12345678.", "1.2345678.9",
                             "12345678901234567890123"};
    const char *followers[] = {" ",         "\n",         "e3 ",       "E-2",       ".",        "x",
                               "5",         ",",          "\0",        "e",         "e+02\n",   "e-0000007 ",
                               "e12345678", "e+1234567x", "e-",        "e+x",       "E+-1",     "e0.5"};
    for (const char *answer : answers) {
        for (const char *follower : followers) {
            std::string text = std::string(answer) + follower + "        ";
            for (bool final : {false, true}) {
                answer_parts words = recognise_answer<true>(text.data(), text.data() + text.size(), final);
                answer_parts bytes = recognise_answer<false>(text.data(), text.data() + text.size(), final);
                std::string shown = std::string(answer) + follower;
                ASSERT_EQ(words.form, bytes.form) << shown;
                EXPECT_EQ(words.end, bytes.end) << shown;
                EXPECT_EQ(words.negative, bytes.negative) << shown;
                if (words.form == answer_form::decimal) {
                    EXPECT_EQ(words.truncated, bytes.truncated) << shown;
                    EXPECT_EQ(words.mantissa, bytes.mantissa) << shown;
                    EXPECT_EQ(words.mantissa_end, bytes.mantissa_end) << shown;
                    EXPECT_EQ(words.exponent, bytes.exponent) << shown;
                    if (!words.truncated) {
                        EXPECT_EQ(words.significand, bytes.significand) << shown;
                        EXPECT_EQ(words.fraction, bytes.fraction) << shown;
                    }
                }
            }
        }
    }
}

} // namespace
