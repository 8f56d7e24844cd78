#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>

#include <gtest/gtest.h>

#include "float_bits.h"

#include "numbers/number_format.h"

namespace {

std::string ours(float value, int width = 0)
{
    char text[fixed1_room(20)];
    return std::string(text, format_fixed1(text, value, width));
}

std::string c_library(float value, int width)
{
    char text[80];
    std::snprintf(text, sizeof text, "%*.1f", width, static_cast<double>(value));
    return text;
}

// The widths the program uses, and one that pads the widest text.
::testing::AssertionResult agrees_with_c_library(float value)
{
    for (int width : {0, 3, 6, 20}) {
        std::string a = ours(value, width), b = c_library(value, width);
        if (a != b) {
            std::uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            return ::testing::AssertionFailure() << "bits 0x" << std::hex << bits << std::dec << ", width " << width
                                                 << ": ours \"" << a << "\", printf \"" << b << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// The echo's fields of the values, "%6.1f " each, as the C library writes
// them.
std::string c_library_fields(const std::vector<float> &values)
{
    std::string fields;
    for (float value : values)
        fields += c_library(value, 6) + " ";
    return fields;
}

// The forms of the echo's fields: the one chosen for this machine, which
// may make a batch's keys in the lanes of a wide vector and write its
// fields two words each; the one of machines without the lanes; and the
// plain twin, with no vector instructions.
struct fields_form {
    const char *name;
    char *(*format)(char *, const float *, std::size_t, int);
};

const fields_form field_forms[] = {
    {"chosen", format_fixed1_fields},
    {"without lanes", format_fixed1_fields_without_lanes},
    {"plain", format_fixed1_fields_plain},
};

TEST(format_fixed1, known_texts)
{
    struct {
        float value;
        const char *text;
    } cases[] = {
        {0.0f, "0.0"},        {-0.0f, "-0.0"},
        {1.0f, "1.0"},        {0.1f, "0.1"},
        {-12.345f, "-12.3"},  {16777217.0f, "16777216.0"},
        {1234567.0f, "1234567.0"},
        {0.25f, "0.2"},       {0.75f, "0.8"},
        {2.5f, "2.5"},        {-0.04f, "-0.0"},
        {0.05f, "0.1"}, // 0.05f lies just above 0.05
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {from_bits(0x7fc00000), "nan"},
        {from_bits(0xffc00000), "-nan"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ours(c.value), c.text) << "for " << c.text;
}

TEST(format_fixed1, classes_that_break_formatters_agree_with_c_library)
{
    SKIP_UNLESS_GLIBC();
    const float cases[] = {
        0.0f, -0.0f, from_bits(1), from_bits(0x007fffff), std::numeric_limits<float>::min(),
        0.25f, 2.5f, 0.75f, -0.25f, -2.5f, 0.05f, 0.15f, 0.35f, 0.45f, 9.95f, 99.95f, 999999.94f,
        1e15f, 1e16f, 9007199254740992.0f /* 2^53 */, 1099511627776.0f /* 2^40 */, 549755813888.0f,
        1.0995116e12f, 3e38f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        from_bits(0x7fc00000), from_bits(0xffc00000), from_bits(0x7f800001), from_bits(0xff800001),
    };
    for (float value : cases)
        EXPECT_TRUE(agrees_with_c_library(value));
    // Every exact half in tenths from 0.05 to 1000 that a float can hold.
    for (int i = 0; i <= 20000; ++i)
        EXPECT_TRUE(agrees_with_c_library(static_cast<float>(i) / 20.0f));
    for (int shift = -149; shift <= 127; ++shift) {
        EXPECT_TRUE(agrees_with_c_library(std::ldexp(1.0f, shift)));
        EXPECT_TRUE(agrees_with_c_library(std::ldexp(1.5f, shift > 126 ? 126 : shift)));
    }
}

TEST(format_fixed1, random_bit_patterns_agree_with_c_library)
{
    SKIP_UNLESS_GLIBC();
    std::mt19937 random(20261221);
    int failures = 0;
    for (int i = 0; i < 2000000 && failures < 10; ++i) {
        ::testing::AssertionResult result = agrees_with_c_library(from_bits(random()));
        if (!result) {
            ++failures;
            ADD_FAILURE() << result.message();
        }
    }
}

// A row of fields, the echo's one way to write: each field as
// format_fixed1 writes it alone, then a space, over counts on both sides of
// the formatter's batches, with values of both of its ways mixed, and with
// small values alone, which take a batch's fields from the table at once.
TEST(format_fixed1_fields, each_field_as_format_fixed1_writes_it)
{
    std::mt19937 random(20261222);
    for (bool small_only : {false, true}) {
        for (std::size_t count : {1, 3, 4, 5, 63, 64, 65, 127, 128, 200}) {
            std::vector<float> values(count);
            std::string expected;
            for (float &value : values) {
                if (small_only) {
                    value = std::uniform_real_distribution<float>(-999.9f, 999.9f)(random);
                } else {
                    value = from_bits(random());
                    if (random() % 2)
                        value = std::fmod(value, 100000.0f);
                }
                expected += ours(value, 6) + " ";
            }
            std::vector<char> out(count * fixed1_field_room(6));
            for (const fields_form &form : field_forms) {
                char *end = form.format(out.data(), values.data(), count, 6);
                EXPECT_EQ(std::string(out.data(), end), expected)
                    << "count " << count << (small_only ? ", small" : "") << ", " << form.name;
            }
        }
    }
}

// The echo's fields of magnitudes below 1000 come from a table by their
// tenths: every tenth, the values just beside it and beside each halfway
// point between tenths, of both signs, up to where the table ends, as
// printf writes them; and those up to 10^7 from their digits in two parts.
TEST(format_fixed1_fields, magnitudes_below_ten_million_by_their_tenths_agree_with_c_library)
{
    std::vector<float> values;
    for (int tenths = 0; tenths <= 10001; ++tenths)
        for (float exact : {static_cast<float>(tenths) / 10, (static_cast<float>(tenths) + 0.5f) / 10})
            for (float value : {std::nextafter(exact, 0.0f), exact, std::nextafter(exact, 2000.0f)}) {
                values.push_back(value);
                values.push_back(-value);
            }
    // From 1000 to 10^7 the field is made of the leading digits and the
    // last four: every count of leading digits, around each boundary.
    std::mt19937 random(20261223);
    for (float boundary : {1000.0f, 10000.0f, 100000.0f, 1000000.0f, 8388608.0f, 10000000.0f}) {
        for (float near : {boundary - 0.05f, boundary, boundary + 0.05f})
            for (float value : {std::nextafter(near, 0.0f), near, std::nextafter(near, 1e30f)}) {
                values.push_back(value);
                values.push_back(-value);
            }
    }
    for (int i = 0; i < 20000; ++i) {
        float value = std::exp2(std::uniform_real_distribution<float>(9.9f, 23.3f)(random));
        values.push_back(i % 2 ? -value : value);
        values.push_back(std::round(value));
    }
    // And what lies beyond the table but could look small to it: whatever
    // tenths it computes for them are not theirs.
    const float inf = std::numeric_limits<float>::infinity();
    for (float value : {0.0f, -0.0f, 1e-30f, -1e-30f, 999.94995f, 999.95f, -999.95f, 1000.0f, -1000.0f, inf, -inf,
                        std::numeric_limits<float>::quiet_NaN(), 0x1p60f, -0x1p80f, 1e30f, 3e38f})
        values.push_back(value);
    std::vector<char> out(values.size() * fixed1_field_room(6));
    for (const fields_form &form : field_forms) {
        std::string got(out.data(), form.format(out.data(), values.data(), values.size(), 6));
        std::size_t at = 0;
        for (float value : values) {
            std::string field = c_library(value, 6) + " ";
            ASSERT_EQ(got.substr(at, field.size()), field) << "value " << value << ", " << form.name;
            at += field.size();
        }
        EXPECT_EQ(at, got.size());
    }
}

// A batch of fields takes one of several ways by what it holds: small
// fields alone; mostly small ones, each field choosing; or a head and a tail
// for each, with a test for larger values or, in a whole batch of fields
// below 10^7, none. Batches of each mix, whole and cut short, with the
// values that send a batch another way at its ends, as printf writes them.
TEST(format_fixed1_fields, every_mix_of_a_batch_agrees_with_c_library)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> kinds[] = {
        // Below 1000, or rounding to it.
        {0.0f, -0.0f, 0.05f, -0.25f, 7.0f, -99.95f, 999.94995f, -123.4f, -0.04f},
        // From 1000 to 10^7, and what rounds up into them.
        {999.95f, -1000.0f, 9999.95f, 12345.6f, -98765.4f, 1000000.0f, 8388607.5f, 9999999.0f},
        // From 10^7 to 2^53: integers, of eight digits or more.
        {10000000.0f, -16777216.0f, 99999992.0f, 100000000.0f, -123456790000.0f, 1e15f, -1e15f,
         std::nextafter(9007199254740992.0f, 0.0f)},
        // The rest: from 2^53 on, and not finite.
        {9007199254740992.0f, -1e30f, std::numeric_limits<float>::max(), inf, -inf,
         std::numeric_limits<float>::quiet_NaN()},
        // Tenths of nine and ten digits, from 10^7 on, each field its own
        // way, and 10^9.
        {-999999936.0f, 999999936.0f, 123456792.0f, 1e9f},
    };
    enum { small, wide, large, rest, ten_digits };
    // Runs of values of one kind, in order.
    struct run {
        int kind;
        std::size_t count;
    };
    const struct {
        const char *name;
        std::vector<run> runs;
    } cases[] = {
        {"small alone", {{small, 64}}},
        {"small alone, short", {{small, 63}}},
        // One value whose tenths, of no use so large, lie below those of
        // 1000: only its magnitude keeps it from the small fields.
        {"small but one larger", {{small, 40}, {rest, 1}, {small, 23}}},
        {"small but one large", {{small, 63}, {large, 1}}},
        {"mostly small", {{wide, 1}, {small, 40}, {wide, 23}}},
        {"one more small than half", {{small, 33}, {wide, 31}}},
        {"half small", {{small, 32}, {wide, 32}}},
        {"mostly small, with larger", {{large, 1}, {small, 40}, {wide, 20}, {rest, 2}, {large, 1}}},
        {"mostly small, with ten digits", {{small, 20}, {ten_digits, 3}, {small, 21}, {ten_digits, 4}, {small, 16}}},
        {"wide alone", {{wide, 64}}},
        {"wide alone, short", {{wide, 61}}},
        {"wide with larger at the ends", {{large, 1}, {wide, 62}, {rest, 1}}},
        {"larger alone", {{large, 8}, {rest, 6}, {large, 50}}},
        {"two batches and a bit", {{small, 64}, {wide, 64}, {small, 1}}},
    };
    for (const auto &c : cases) {
        std::vector<float> values;
        std::size_t taken[5] = {};
        for (const run &r : c.runs)
            for (std::size_t i = 0; i < r.count; ++i) {
                const std::vector<float> &kind = kinds[r.kind];
                float value = kind[taken[r.kind]++ % kind.size()];
                values.push_back(value);
            }
        std::string expected = c_library_fields(values);
        std::vector<char> out(values.size() * fixed1_field_room(6));
        for (const fields_form &form : field_forms) {
            std::string got(out.data(), form.format(out.data(), values.data(), values.size(), 6));
            EXPECT_EQ(got, expected) << c.name << ", " << form.name;
        }
    }
}

// Batches mostly of small fields, each with others amid them, as values of
// six significant digits come: where this machine has the lanes of a wide
// vector, each batch writes them two words a field. Values of every
// magnitude up to and past 10^9, near the halfway points between tenths,
// and at every place in a batch, as printf writes them.
TEST(format_fixed1_fields, mixed_batches_of_every_magnitude_agree_with_c_library)
{
    std::mt19937 random(20261224);
    std::vector<float> others;
    for (int i = 0; i < 40000; ++i) {
        float value = std::exp2(std::uniform_real_distribution<float>(-4.0f, 31.0f)(random));
        // The halfway point between two tenths, and the floats beside it.
        float halfway = (std::floor(value * 10) + 0.5f) / 10;
        for (float v : {value, std::round(value), std::nextafter(halfway, 0.0f), std::nextafter(halfway, 1e30f)})
            others.push_back(i % 2 ? -v : v);
    }
    std::vector<float> values;
    for (std::size_t k = 0; k < others.size(); ++k) {
        // Two small fields to each other one: the batches stay mostly small.
        values.push_back(static_cast<float>(k % 1999) / 2 - 499.5f);
        values.push_back(-static_cast<float>(k % 997) / 8);
        values.push_back(others[k]);
    }
    std::string expected = c_library_fields(values);
    std::vector<char> out(values.size() * fixed1_field_room(6));
    for (const fields_form &form : field_forms) {
        std::string got(out.data(), form.format(out.data(), values.data(), values.size(), 6));
        ASSERT_EQ(got.size(), expected.size()) << form.name;
        for (std::size_t at = 0; at < got.size(); at += 4096)
            ASSERT_EQ(got.substr(at, 4096), expected.substr(at, 4096)) << form.name << ", from byte " << at;
    }
}

// Minutes of work on every core: compiled always, run where the build asks
// for it (ROW_EXTREMES_EXHAUSTIVE_TESTS, the test labelled "exhaustive").
TEST(format_fixed1, DISABLED_every_float_agrees_with_c_library)
{
    SKIP_UNLESS_GLIBC();
    // 2^32 floats: split across the cores, each thread keeping its first
    // failures for the report. The echo's fields too, in batches as the
    // echo writes them, by both its forms, against the formatter's own
    // fields, each checked against the C library here: the echo has ways
    // of its own to write them.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::vector<std::string>> failures(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([t, threads, &failures] {
            constexpr std::size_t batch = 64;
            std::vector<float> values;
            std::string expected;
            std::vector<char> out(batch * fixed1_field_room(6));
            auto check_batch = [&] {
                for (const fields_form &form : field_forms) {
                    char *end = form.format(out.data(), values.data(), values.size(), 6);
                    if (std::string(out.data(), end) != expected && failures[t].size() < 5)
                        failures[t].push_back("echo of the batch from bits " +
                                              std::to_string(bits_of(values.front())) + ", " + form.name);
                }
                values.clear();
                expected.clear();
            };
            for (std::uint64_t bits = t; bits < (std::uint64_t{1} << 32); bits += threads) {
                float value = from_bits(static_cast<std::uint32_t>(bits));
                ::testing::AssertionResult result = agrees_with_c_library(value);
                if (!result && failures[t].size() < 5)
                    failures[t].push_back(result.message());
                values.push_back(value);
                expected += ours(value, 6) + " ";
                if (values.size() == batch)
                    check_batch();
            }
            if (!values.empty())
                check_batch();
        });
    for (auto &w : workers)
        w.join();
    for (const auto &list : failures)
        for (const auto &message : list)
            ADD_FAILURE() << message;
}

// Eight digits are written at a time: every count of digits on both sides
// of a group's end.
TEST(format_int, every_digit_count)
{
    const long long cases[] = {0,         1,          9,          10,         99,          100,
                               12345678,  99999999,   100000000,  123456789,  999999999,   1000000000,
                               4294967295, 9999999999999999, 10000000000000000, 9223372036854775807};
    for (long long value : cases) {
        char text[24];
        EXPECT_EQ(std::string(text, format_int(text, value)), std::to_string(value));
        EXPECT_EQ(std::string(text, format_int(text, -value)), std::to_string(-value));
    }
}

TEST(format_int, writes_decimal_with_sign)
{
    struct {
        long long value;
        const char *text;
    } cases[] = {
        {0, "0"}, {7, "7"}, {-7, "-7"}, {2147483647, "2147483647"}, {-2147483648LL, "-2147483648"},
        {std::numeric_limits<long long>::min(), "-9223372036854775808"},
    };
    for (const auto &c : cases) {
        char text[24];
        EXPECT_EQ(std::string(text, format_int(text, c.value)), c.text);
    }
}

} // namespace
