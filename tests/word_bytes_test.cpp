#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "numbers/word_bytes.h"

namespace {

// The builtins against the fallbacks that compilers without them take, at
// every byte position and with the other bytes empty or full.
TEST(word_bytes, builtins_agree_with_their_fallbacks_at_every_byte)
{
    for (int byte = 0; byte < 8; ++byte) {
        for (std::uint64_t low : {0x01ULL, 0x80ULL, 0xffULL}) {
            for (std::uint64_t above : {0ULL, ~0ULL}) {
                std::uint64_t word = (low << (8 * byte)) | (byte < 7 ? above << (8 * (byte + 1)) : 0);
                SCOPED_TRACE(std::to_string(word));
                EXPECT_EQ(lowest_set_byte(word), byte);
                EXPECT_EQ(lowest_set_byte_fallback(word), byte);
                EXPECT_EQ(byte_swap(word), byte_swap_fallback(word));
                EXPECT_EQ(byte_swap_fallback(byte_swap_fallback(word)), word);
            }
        }
    }
    EXPECT_EQ(byte_swap_fallback(0x0102030405060708ULL), 0x0807060504030201ULL);
    for (int bit = 0; bit < 64; ++bit) {
        for (std::uint64_t above : {0ULL, ~0ULL}) {
            std::uint64_t word = (std::uint64_t{1} << bit) | (bit < 63 ? above << (bit + 1) : 0);
            SCOPED_TRACE(std::to_string(word));
            EXPECT_EQ(lowest_set_bit(word), static_cast<std::size_t>(bit));
            EXPECT_EQ(lowest_set_bit_fallback(word), bit);
        }
    }
}

// The first byte of the text is the lowest of the word, whatever the
// machine's byte order, both ways.
TEST(word_bytes, words_hold_text_in_reading_order)
{
    const char text[] = "12345678";
    EXPECT_EQ(load_word(text), 0x3837363534333231ULL);
    char stored[8];
    store_word(stored, 0x3837363534333231ULL);
    EXPECT_EQ(std::string(stored, 8), "12345678");
}

// Each byte value at each position, among neighbours that would carry into
// it were the test not exact.
TEST(word_bytes, byte_test_is_exact_at_every_position)
{
    for (int value = 0; value < 256; ++value) {
        for (int byte = 0; byte < 8; ++byte) {
            for (std::uint64_t fill : {every_byte(0x00), every_byte(0x09), every_byte(0x0a), every_byte(0xff)}) {
                std::uint64_t mask = std::uint64_t{0xff} << (8 * byte);
                std::uint64_t word = (fill & ~mask) | (static_cast<std::uint64_t>(value) << (8 * byte));
                std::uint64_t bit = std::uint64_t{0x80} << (8 * byte);
                SCOPED_TRACE("value " + std::to_string(value) + " at byte " + std::to_string(byte));
                EXPECT_EQ((bytes_from_ten(word) & bit) != 0, value >= 10);
            }
        }
    }
}

// The digit-count boundaries: 1 to 8 digits, with the largest and smallest
// values of each count, and the bytes beyond the count ignored.
TEST(word_bytes, digits_combine_to_their_number_at_every_count)
{
    const char *cases[] = {"0", "9", "10", "99", "100", "999", "1000", "9999", "10000", "99999", "100000",
                           "999999", "1000000", "9999999", "10000000", "99999999", "12345678", "00000001"};
    for (const char *digits : cases) {
        std::string text = std::string(digits) + "x\xff\xff\xff\xff\xff\xff\xff";
        std::uint64_t values = load_word(text.data()) ^ every_byte('0');
        int count = static_cast<int>(std::string(digits).size());
        EXPECT_EQ(combine_digits(values, count), std::stoull(digits)) << digits;
    }
}

#if defined(ROW_EXTREMES_SSE2)
// Every count of digits from least to most, the first ones of digits and of
// as many nines (the greatest sum at every step of the weighed form), with a
// point before the one at point_at, at every place the bytes hold, or none
// (point_at is count), then a stop and bytes that are no digits, to fill a
// vector: check gets the digits' values in a vector, the place, the count
// and the digits kept as text.
template <typename Check>
void for_each_digit_place(const std::string &digits, int least, int most, Check check)
{
    for (const std::string &run : {digits, std::string(digits.size(), '9')}) {
        for (int count = least; count <= most; ++count) {
            for (int point_at = 0; point_at <= count; ++point_at) {
                if (point_at < count && count == most)
                    continue;
                std::string kept = run.substr(0, static_cast<std::size_t>(count));
                std::string text = kept;
                if (point_at < count)
                    text.insert(static_cast<std::size_t>(point_at), ".");
                text += "x\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff";
                __m128i values = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data())),
                                              _mm_set1_epi8('0'));
                check(values, point_at, count, kept, text);
            }
        }
    }
}

// The vector twin against the word form, at every count and with the
// skipped byte at every place of the first eight or none (where the form
// without one serves too), the bytes beyond left full.
TEST(word_bytes, vector_digits_combine_as_the_word_form_does)
{
    for_each_digit_place("9876543210", 1, 8,
                         [](__m128i values, int point_at, int count, const std::string &kept, const std::string &text) {
                             std::uint64_t word = load_word((kept + "xxxxxxxx").data()) ^ every_byte('0');
                             EXPECT_EQ(combine_digits_vector(values, point_at, count), combine_digits(word, count))
                                 << text;
                             EXPECT_EQ(combine_digits_vector(values, point_at, count), std::stoull(kept)) << text;
                         });
    // No digit at all, as the step after a first vector may find.
    __m128i none = _mm_set1_epi8(static_cast<char>(0xff));
    EXPECT_EQ(combine_digits_vector(none, 0, 0), 0u);
}

// The wide form, 1 to 16 digits, the skipped byte at every place of the
// sixteen or none, the bytes after the digits left full.
TEST(word_bytes, wide_vector_digits_combine_as_written)
{
    for_each_digit_place("9876543210987654", 1, 16,
                         [](__m128i values, int point_at, int count, const std::string &kept, const std::string &text) {
                             EXPECT_EQ(combine_wide_digits_vector(values, point_at, count), std::stoull(kept)) << text;
                         });
    __m128i none = _mm_set1_epi8(static_cast<char>(0xff));
    EXPECT_EQ(combine_wide_digits_vector(none, 0, 0), 0u);
}
#endif

} // namespace
