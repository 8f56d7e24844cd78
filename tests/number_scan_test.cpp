#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "float_bits.h"

#include "numbers/decimal_lanes.h"
#include "numbers/decimal_to_float.h"
#include "numbers/number_scan.h"
#include "string_streams.h"

namespace {

std::size_t consumed(const string_streams &s)
{
    return s.offset - static_cast<std::size_t>(s.io.in.end() - s.io.in.next());
}

struct float_result {
    scan_status status;
    std::uint32_t bits;
    std::size_t consumed;
};

struct int_result {
    scan_status status;
    long long value;
    bool too_large;
    int base;
    std::string text;
    std::size_t consumed;
};

// buffered: the text is read into the buffer first, so the scan may take
// the paths for answers that lie whole in it; otherwise it starts empty.
float_result scan_float_text(const std::string &text, std::size_t capacity = 1 << 16, bool buffered = true)
{
    string_streams s(text, capacity, capacity, 64);
    if (buffered)
        s.io.in.refill();
    float_answer a = scan_float(s.io.in);
    return {a.status, bits_of(a.value), consumed(s)};
}

int_result scan_int_text(const std::string &text, std::size_t capacity = 1 << 16)
{
    string_streams s(text, capacity, capacity, 64);
    int_answer a = scan_int(s.io.in);
    return {a.status, a.value, a.too_large, a.base, std::string(a.text.bytes, a.text.length), consumed(s)};
}

// --- valid input, and where parsing stops -------------------------------

TEST(scan_float, valid_values_and_where_parsing_stops)
{
    struct {
        const char *text;
        std::uint32_t bits;
        std::size_t consumed;
    } cases[] = {
        {"1", 0x3f800000, 1},
        {"  \t\n\v\f\r-2", 0xc0000000, 9},
        {"+.5", 0x3f000000, 3},
        {".5", 0x3f000000, 2},
        {"1.", 0x3f800000, 2},
        {"0.1", 0x3dcccccd, 3},
        {"-12.345", 0xc145851f, 7},
        {"16777217", 0x4b800000, 8},
        {"1e3", 0x447a0000, 3},
        // ':' follows '9', and is no digit of the exponent.
        {"1e+0:            ", 0x3f800000, 4},
        {"1.5E-2", 0x3c75c28f, 6},
        {"2.5 7", 0x40200000, 3},
        {"1.5.3", 0x3fc00000, 3},
        {"12abc", 0x41400000, 2},
        {"-0", 0x80000000, 2},
        {"00x1", 0x00000000, 2},
        {"0x1.8p3", 0x41400000, 7},
        {"0X1P-3", 0x3e000000, 6},
        {"0x.8", 0x3f000000, 4},
        {"0x1.fffffep127", 0x7f7fffff, 14},
        {"0x1g", 0x3f800000, 3},
        {"inf", 0x7f800000, 3},
        {"-Infinity", 0xff800000, 9},
        {"INFx", 0x7f800000, 3},
        {"nan", 0x7fc00000, 3},
        {"-NaN", 0xffc00000, 4},
        {"nanx", 0x7fc00000, 3},
        {"nan()", 0x7fc00000, 5},
        // Beyond the float range: infinity or zero of the sign, as strtof.
        {"1e39", 0x7f800000, 4},
        {"-1e99999999999999999999", 0xff800000, 23},
        {"1e-46", 0x00000000, 5},
        {"-1e-99999999999999999999", 0x80000000, 24},
        {"1.4e-45", 0x00000001, 7},
        {"0x1p-150", 0x00000000, 8},
        {"0x1.000002p-150", 0x00000001, 15},
        // Correctly rounded, where glibc's strtof gives 0.
        {"0x1.000001p-150", 0x00000001, 15},
        {"3.4028235e38", 0x7f7fffff, 12},
        {"3.40282357e38", 0x7f800000, 13},
    };
    for (const auto &c : cases) {
        float_result r = scan_float_text(c.text);
        EXPECT_EQ(r.status, scan_status::ok) << "input: \"" << c.text << "\"";
        EXPECT_EQ(r.bits, c.bits) << "input: \"" << c.text << "\"";
        EXPECT_EQ(r.consumed, c.consumed) << "input: \"" << c.text << "\"";
    }
}

TEST(scan_float, long_answers_round_as_written_in_full)
{
    // Halfway between 1 and the next float, then a nonzero digit far away.
    std::string above_half = "1.000000059604644775390625" + std::string(5000, '0') + "1";
    std::string exact_half = "1.000000059604644775390625" + std::string(5000, '0');
    std::string many_leading = "0." + std::string(5000, '0') + "1e5001";
    std::string many_integer = "1" + std::string(5000, '0') + "e-5000";
    struct {
        std::string text;
        std::uint32_t bits;
    } cases[] = {
        {above_half, 0x3f800001},
        {exact_half, 0x3f800000},
        {many_leading, 0x3f800000},
        {many_integer, 0x3f800000},
        {"0x1.000001" + std::string(3000, '0') + "1p0", 0x3f800001},
        {"0x1.000001" + std::string(3000, '0') + "p0", 0x3f800000},
    };
    for (const auto &c : cases) {
        float_result r = scan_float_text(c.text, 64);
        EXPECT_EQ(r.status, scan_status::ok) << "input: " << c.text.substr(0, 40);
        EXPECT_EQ(r.bits, c.bits) << "input: " << c.text.substr(0, 40);
        EXPECT_EQ(r.consumed, c.text.size()) << "input: " << c.text.substr(0, 40);
    }
}

// Decimals with room after them, as the buffered scan takes them, at the
// scales where the shortcut through double stops needing a look at the
// binade and just past them, and printf's exponents where they end inside
// the first sixteen bytes and where they end past them.
TEST(scan_float, decimals_at_the_edges_of_the_shortcut_agree_with_c_library)
{
    SKIP_UNLESS_GLIBC();
    const char *texts[] = {
        // The scales -37 and 19 with the least and the greatest significands.
        "1e-37", "9999999999999999999e-56", "1000000000000000000e-55", "9999999999999999999e19",
        "-1234567890123456789e19", "0e-37", "-0e19", "0.0000000000000000000e-30",
        // Just past them: subnormal, near the least normal float, in the
        // last binade and beyond it.
        "1e-38", "1.17549435e-38", "-1.17549421e-38", "9999999999999999999e-57", "1e-45",
        // Just below the halfway point between the two least subnormals:
        // a double rounds it to that point, and then up.
        "2.10194769648722559e-45", "9999999999999999999e20", "3.40282356e38", "1.7014118e38", "-0e20",
        // The exponent's digits at the fourteenth and fifteenth byte, the
        // byte after them the last of the sixteen, and then one past them.
        "-1.234567890e-05", "1.2345678901e+05", "-1.2345678901e+05", "1.234567890123e+05", "1e+07",
        "-1.23456789e+02", "1.23457e+06", "9.99999999e-38", "1.00000000e+38", "5e-05", "-0e+00",
        // Fractions past the first sixteen bytes, taken by a second step up
        // to 19 significant digits, and left to the runs past them.
        "-1.234567890123456789e+02", "-123.45678901234567e+00", "9.999999999999999999e+18",
        "1234567890123456.7891e-7", "0.000000000000001234567e-20", "1.2345678901234567890e-05",
        "1.23456789012345678901234e+02"};
    for (const char *answer : texts) {
        for (const char *after : {" ", "\n", "x", "5", ".", "e"}) {
            std::string text = std::string(answer) + after + std::string(20, ' ');
            float_result ours = scan_float_text(text);
            float theirs = 0;
            int consumed = -1;
            ASSERT_EQ(std::sscanf(text.c_str(), "%f%n", &theirs, &consumed), 1) << text;
            EXPECT_EQ(ours.status, scan_status::ok) << "input: \"" << text << "\"";
            EXPECT_EQ(ours.bits, bits_of(theirs)) << "input: \"" << text << "\"";
            EXPECT_EQ(ours.consumed, static_cast<std::size_t>(consumed)) << "input: \"" << text << "\"";
        }
    }
}

// The significand's double, halved from 10^18 on: the same as the
// compiler's conversion of the unsigned integer, at the edges of the halved
// range and of the top bit, and where the halved value's low bit settles a
// tie (from 2^60 a double's last bit weighs 2^8 of the significand, so 2^7
// is half of it).
TEST(significand_to_double, the_same_double_as_the_unsigned_conversion)
{
    const std::uint64_t top = std::uint64_t{1} << 63;
    const std::uint64_t edges[] = {0, 1, 999999999999999999u, halved_significands, halved_significands + 1,
                                   top - 1, top, top + 1, top + 1024, top + 1025, top + 3072,
                                   std::numeric_limits<std::uint64_t>::max(), 9999999999999999999u};
    std::vector<std::uint64_t> values(std::begin(edges), std::end(edges));
    for (std::uint64_t base : {std::uint64_t{1} << 60, (std::uint64_t{1} << 60) + 256, top - 512})
        for (std::uint64_t below : {0, 1, 127, 128, 129, 255})
            values.push_back(base + below);
    std::mt19937_64 random(1812);
    for (int i = 0; i < 100000; ++i)
        values.push_back(halved_significands + random() % (9 * halved_significands));
    for (std::uint64_t value : values) {
        double ours = significand_to_double(value);
        double theirs = static_cast<double>(value);
        EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << value;
    }
}

// Answers longer than the buffer, and than the room the scanner gathers
// them in, at every phase they can be long in: each reads as written in
// full, and ends where it does, through buffers small and large.
TEST(scan_float, answers_longer_than_any_buffer_read_as_written)
{
    const std::string zeros(70000, '0');
    const std::string ones(70000, '1');
    struct {
        std::string text;
        std::uint32_t bits;
        std::size_t consumed;
    } cases[] = {
        {"1" + zeros + "e-70000", 0x3f800000, 70008},
        {"-1" + zeros + ".5e-70000 ", 0xbf800000, 70011},
        {"1.000000059604644775390625" + zeros + "1", 0x3f800001, 70027},
        {"1.000000059604644775390625" + zeros, 0x3f800000, 70026},
        {"0." + zeros + "1e70001", 0x3f800000, 70009},
        {zeros + "x1", 0x00000000, 70000},
        {"1e" + zeros + "5", 0x47c35000, 70003},
        {"1e-" + zeros + "1000000000000", 0x00000000, 70016},
        {"0x1" + zeros + "p-280000", 0x3f800000, 70011},
        {"0x0." + zeros + "8p280001", 0x3f800000, 70012},
        {"nan(" + std::string(70000, 'z') + ")", 0x7fc00000, 70005},
        {"1e" + ones, 0x7f800000, 70002},
        {"2." + ones + "e-1,", 0x3e582d83, 70005},
        // A fraction of zeros alone, with no digit before the point.
        {"." + zeros + " ", 0x00000000, 70001},
        // The same, at a length that the fuzzer once found refused.
        {"." + std::string(511 * 137, '0') + " ", 0x00000000, 511 * 137 + 1},
        {"-." + zeros + "e" + zeros + "7", 0x80000000, 140004},
        {"0x." + zeros + "p1", 0x00000000, 70005},
    };
    for (const auto &c : cases) {
        for (std::size_t capacity : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
            float_result r = scan_float_text(c.text, capacity);
            std::string shown = c.text.substr(0, 12) + "... through " + std::to_string(capacity);
            EXPECT_EQ(r.status, scan_status::ok) << shown;
            EXPECT_EQ(r.bits, c.bits) << shown;
            EXPECT_EQ(r.consumed, c.consumed) << shown;
        }
    }
#ifdef __GLIBC__
    // glibc makes the payload of the first digits in the parentheses.
    EXPECT_EQ(scan_float_text("nan(7" + zeros + ")", 7).bits, 0x7fffffffu);
#endif
    // A run of two zeros or more, of any length, is a decimal zero, and the
    // x after it starts the next answer.
    for (std::size_t length = 2; length < 1100; ++length) {
        float_result r = scan_float_text(std::string(length, '0') + "x1", 1);
        EXPECT_EQ(r.bits, 0u) << length << " zeros";
        EXPECT_EQ(r.consumed, length) << length << " zeros";
    }
    // A refused one is quoted by its first bytes.
    for (std::size_t capacity : {std::size_t{1}, std::size_t{1} << 16}) {
        string_streams s(ones + "e+x", capacity, capacity);
        float_answer a = scan_float(s.io.in);
        EXPECT_EQ(a.status, scan_status::not_a_number);
        EXPECT_EQ(std::string(a.text.bytes, a.text.length), ones.substr(0, answer_text_capacity));
        EXPECT_TRUE(a.text.cut);
        EXPECT_EQ(consumed(s), ones.size() + 2);
    }
}

// A long answer whose first read ends inside it, at every byte: what the
// first block leaves goes on in the next, the rest of the answer and its
// dropped digits with it.
TEST(scan_float, long_answers_across_the_first_read_read_as_written)
{
    struct {
        std::string text;
        std::uint32_t bits;
    } cases[] = {
        // Halfway between two floats, to even.
        {"16777217" + std::string(992, '0') + "e-992", 0x4b800000},
        {"0." + std::string(1000, '3'), 0x3eaaaaab},
        // 10^1000 times 10^-999, with the exponent's digits behind many zeros.
        {"1" + std::string(1000, '0') + "e-" + std::string(62, '0') + "999", 0x41200000},
        {"-1" + std::string(1000, '0') + "E+" + std::string(62, '0') + "0", 0xff800000},
        {"0x1" + std::string(100, '0') + "p-" + std::string(62, '0') + "400", 0x3f800000},
        {"nan(" + std::string(100, 'a') + ")", 0x7fc00000},
    };
    for (const auto &c : cases) {
        std::string text = c.text + " 7";
        for (std::size_t first = 1; first <= text.size(); ++first) {
            string_streams s(text, first);
            s.io.in.refill();
            s.chunk = 1 << 16;
            float_answer a = scan_float(s.io.in);
            std::string shown = c.text.substr(0, 12) + "... first read of " + std::to_string(first);
            ASSERT_EQ(a.status, scan_status::ok) << shown;
            EXPECT_EQ(bits_of(a.value), c.bits) << shown;
            EXPECT_EQ(consumed(s), c.text.size()) << shown;
        }
    }
}

// A run read block by block takes each answer where it ends, at every place
// of the blocks, whatever white space lies between, with one other answer
// amid short ones, or one longer than a block; and it ends where the answer
// it may not take starts: two others in a row, a separator that is not
// white space, the row's end.
TEST(scan_short_decimals, runs_read_block_by_block_as_the_answers_one_by_one)
{
    const char *short_ones[] = {"1.5", "-2.25", "7", "+0.125", "-0", "99999.9", ".5", "3.", "-1234567", "0.00001"};
    const std::string long_one = "0." + std::string(80, '0') + "1e81";
    struct run_case {
        const char *name;
        // The answer at k, or "" for a short one, and what follows it.
        std::string (*other)(int k, const std::string &long_one);
        std::string (*after)(int k);
        std::size_t row;
        std::size_t taken;
    };
    auto none = [](int, const std::string &) { return std::string(); };
    auto line = [](int) { return std::string("\n"); };
    const run_case cases[] = {
        {"lines", none, line, 300, 300},
        // 32 answers to a block, the most there are, at a block with as
        // many elements left.
        {"a byte each", [](int, const std::string &) { return std::string("7"); }, line, 288, 288},
        {"row's end amid a block", none, line, 150, 150},
        {"\\r\\n", none, [](int) { return std::string("\r\n"); }, 300, 300},
        {"spaces and tabs", none, [](int k) { return std::string(1 + k % 3, k % 2 ? '\t' : ' '); }, 300, 300},
        {"one other amid them", [](int k, const std::string &) { return std::string(k % 5 == 3 ? "1e5" : ""); }, line,
         300, 300},
        {"one longer than a block",
         [](int k, const std::string &l) { return k % 40 == 7 ? l : std::string(); }, line, 300, 300},
        {"two others in a row", [](int k, const std::string &) { return std::string(k == 90 || k == 91 ? "1e5" : ""); },
         line, 300, 91},
        {"another separator", none, [](int k) { return std::string(k == 120 ? "\n\x01 " : "\n"); }, 300, 121},
        // Read as an other, which the byte after it ends.
        {"a byte from 0x80 after one", none, [](int k) { return std::string(k == 100 ? "\x80\n" : "\n"); }, 300,
         101},
    };
    for (const run_case &c : cases) {
        for (int lead = 0; lead < separator_block_bytes; ++lead) {
            std::string text(static_cast<std::size_t>(lead), ' ');
            std::vector<std::string> answers;
            std::vector<std::size_t> ends;
            for (int k = 0; k < 320; ++k) {
                std::string other = c.other(k, long_one);
                answers.push_back(other.empty() ? short_ones[k % 10] : other);
                text += answers.back();
                ends.push_back(text.size());
                text += c.after(k);
            }
            text += std::string(64, ' ');
            for (walk_form form : {walk_form::chosen, walk_form::plain}) {
                std::vector<float> row(c.row);
                decimal_run run = scan_short_decimals(text.data(), text.data() + text.size(), row.data(),
                                                            row.data() + row.size(), form);
                std::string shown = std::string(c.name) + ", " + std::to_string(lead) + " bytes before, " +
                                    (form == walk_form::plain ? "plain" : "chosen");
                ASSERT_EQ(static_cast<std::size_t>(run.element - row.data()), c.taken) << shown;
                EXPECT_EQ(static_cast<std::size_t>(run.p - text.data()), ends[c.taken - 1]) << shown;
                for (std::size_t k = 0; k < c.taken; ++k)
                    EXPECT_EQ(bits_of(row[k]), bits_of(std::strtof(answers[k].c_str(), nullptr)))
                        << shown << ", " << k;
            }
        }
    }
}

// Runs of the chosen form and the plain one from the same text took the
// same answers, as the same floats, to the same byte.
void expect_same_runs(const decimal_run &a, const float *chosen, const decimal_run &b, const float *plain,
                      const std::string &shown)
{
    ASSERT_EQ(a.element - chosen, b.element - plain) << shown;
    EXPECT_EQ(a.p, b.p) << shown;
    for (std::ptrdiff_t k = 0; k < b.element - plain; ++k)
        EXPECT_EQ(bits_of(chosen[k]), bits_of(plain[k])) << shown << ", " << k;
}

// Answers that every byte value makes odd: between two digits, and after
// an answer.
void add_every_byte(std::vector<std::string> &odd, const std::string &answer)
{
    for (int c = 0; c < 256; ++c) {
        odd.push_back(std::string("12") + static_cast<char>(c) + "4");
        odd.push_back(answer + static_cast<char>(c));
    }
}

// Of the 60 answers of a text, the places of the first and the last ones:
// the first windows' lanes, and the last bytes.
std::vector<int> first_and_last_places(int first, int last_from)
{
    std::vector<int> places;
    for (int at = 0; at < 60; ++at)
        if (at < first || at >= last_from)
            places.push_back(at);
    return places;
}

// The walk chosen for this machine, which may take answers eight at a time
// in the lanes of a wide vector, takes what the plain walk takes, the same
// floats to the same byte: with an answer that is nearly short, or any byte
// at all in or after a short one, at each of the lanes and places of a
// window. Where the machine has no lanes, both are the plain walk.
TEST(scan_short_decimals, the_chosen_walk_takes_what_the_plain_one_takes)
{
    std::vector<std::string> odd = {"12345678", "-12345678", "+1234567", "1.2.3", "1-2", "+.", "-", ".", "--1",
                                    "+-1", "1e5", "1.5e", "0x1", "00000000", "-.0000000", "1234567.", "1234.567",
                                    "+.1234567", "9999999", "-9999999.", "0.000001", "+0", "12345\x7f",
                                    // Another answer with a short one right after it.
                                    "1e5-2", "0.-5", "1e5+7.5", "-1.5e-3.25"};
    // Any byte between two digits, and after a short one.
    add_every_byte(odd, "-3.5");
    const char *short_ones[] = {"1.5", "-2.25", "7", "+0.125", "-1234567", "99999.9", ".5", "3."};
    // At each lane of the first windows, and in the text's last bytes,
    // where the walk hands over to the loop after it.
    std::vector<int> places = first_and_last_places(12, 40);
    for (const std::string &answer : odd) {
        for (int at : places) {
            for (int lead : {0, 1, 5, 9, 31, 63}) {
                std::string text(static_cast<std::size_t>(lead), ' ');
                for (int k = 0; k < 60; ++k) {
                    text += k == at || k == at + 23 ? answer : short_ones[k % 8];
                    text += k % 9 == 4 ? "\r\n" : "\n";
                }
                text += std::string(20, ' ');
                // More elements than answers: the run ends with the text.
                std::vector<float> chosen(300), plain(300);
                const char *end = text.data() + text.size();
                decimal_run a =
                    scan_short_decimals(text.data(), end, chosen.data(), chosen.data() + chosen.size(), walk_form::chosen);
                decimal_run b =
                    scan_short_decimals(text.data(), end, plain.data(), plain.data() + plain.size(), walk_form::plain);
                std::string shown = "\"" + answer + "\" at " + std::to_string(at) + ", " + std::to_string(lead) +
                                    " bytes before";
                expect_same_runs(a, chosen.data(), b, plain.data(), shown);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

// Where the machine has them, the lanes take a run of short decimals of any
// one form whole but for its last window: a lane that refuses an answer the
// short form takes hands it to the blocks, which read it the same, so only
// this shows it.
TEST(scan_short_decimals, the_lanes_take_runs_of_every_short_form_where_the_machine_has_them)
{
    if (!decimal_lanes_available())
        GTEST_SKIP() << "this machine has no lanes";
    const char *forms[] = {"7",      "-7",       "+7",      "1.5",     "-2.25",   "3.", ".5", "-.5",
                           "+0.125", "-1234567", "1234567", "99999.9", "0.00001", "-0", "0.", "-999.999"};
    for (const char *form : forms) {
        for (const char *line_end : {"\n", "\r\n"}) {
            std::string text;
            for (int k = 0; k < 400; ++k)
                text += std::string(form) + line_end;
            const char *last = text.data() + text.size();
            std::vector<float> row(400);
            decimal_lanes_run run = walk_short_decimals_in_lanes(text.data(), last, row.data(), row.data() + row.size());
            std::string shown = std::string("\"") + form + "\", " + (line_end[0] == '\r' ? "\\r\\n" : "\\n");
            // All but those of the last 64 bytes, and of the last window
            // whose eight lanes the row cannot fill.
            std::size_t answer_bytes = std::strlen(form) + std::strlen(line_end);
            std::ptrdiff_t left = static_cast<std::ptrdiff_t>(64 / answer_bytes + 8);
            EXPECT_GE(run.element - row.data(), 400 - left) << shown;
            for (std::ptrdiff_t k = 0; k < run.element - row.data(); ++k)
                EXPECT_EQ(bits_of(row[k]), bits_of(std::strtof(form, nullptr))) << shown << ", " << k;
        }
    }
}

// The buffered decimals of a row, as fill_row takes them: the lanes first,
// where this machine has them, then the loop of buffered decimals from
// wherever the lanes stopped, up to the first answer neither takes.
decimal_run scan_row_of_decimals(const char *p, const char *end, float *element, float *row_end, walk_form form)
{
    decimal_run run = scan_decimals_in_lanes(p, end, element, row_end, form);
    return scan_buffered_decimals(run.p, end, run.element, row_end);
}

// The loop of buffered decimals, which counts on both steps' room while one
// bound holds, takes what scan_buffered_decimal takes one answer at a time,
// the same floats to the same byte: long answers and short, one byte of
// white space or more, an answer neither takes, a row that ends amid them,
// and the text's end at each place near the last answers, where the bound
// stops holding, in the middle of white space too.
TEST(scan_buffered_decimals, the_loop_takes_what_the_answers_one_by_one_take)
{
    const char *answers[] = {"822.7160958223535", "-2.982037724341608964e+02", "7", "-58.49573501953523",
                             "1.5e-03", "-0.5", "12345678901234567.25e-3", "3.4028236e+38"};
    // The last, longer than the bound's room, as of a row's trailing spaces.
    const std::string spaces[] = {"\n", " ", "\r\n", " \t ", std::string(40, ' ')};
    for (const char *refused : {"", "inf", "123456789012345678901234567890", "1e400"}) {
        for (int space = 0; space < 5; ++space) {
            std::string text;
            for (int k = 0; k < 12; ++k) {
                text += k == 9 && *refused ? refused : answers[k % 8];
                text += spaces[space];
            }
            for (std::size_t cut = text.size() - 120; cut <= text.size(); ++cut) {
                const char *end = text.data() + cut;
                for (std::size_t size : {20, 5}) {
                    std::vector<float> loop(size), single(size);
                    decimal_run a = scan_buffered_decimals(text.data(), end, loop.data(), loop.data() + size);
                    decimal_run b{text.data(), single.data()};
                    while (b.element < single.data() + size && scan_buffered_decimal(b.p, end, *b.element))
                        ++b.element;
                    std::string shown = std::string("\"") + refused + "\" among them, space " +
                                        std::to_string(space) + ", cut at " + std::to_string(cut) + " of " +
                                        std::to_string(text.size()) + ", a row of " + std::to_string(size);
                    expect_same_runs(a, loop.data(), b, single.data(), shown);
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
}

// The lanes take, four at a time, what the loop one by one takes from the
// same place, the same floats to the same byte: with the forms printf
// writes mixed, and among them an answer the lanes may not take (too long
// for a lane, an exponent of another form, a halfway point, a float beyond
// the normal ones, not a number), or any byte at all in or after one, at
// each of the lanes and places of the first windows and of the text's last
// bytes, and rows that end amid a window. Where the machine has no lanes,
// both are the loop alone.
TEST(scan_decimals_in_lanes, the_lanes_take_what_the_loop_takes)
{
    std::vector<std::string> odd = {
        // As long as a lane holds, and a byte longer.
        "123456789012", "-12345678901", "1234567890123", "-1.234567890e+05", "-1.2345678901e+05", "1.5e+05",
        // Exponents of other forms, and what only starts one.
        "1e5", "1e+5", "1e+123", "1.5e-3", "1.5E-03", "1.5e--03", "1.5e+0x", "10e+.5", "10e+5.", "e+05", "-e+05", ".e+05",
        "1e+05e",
        // Mantissas the grammar refuses, or reads otherwise.
        "1..5", "1.2.3", "+-1", "1-2", "-", ".", "0x1p3", "inf", "-nan", "1.5e+05x", "12345\x7f",
        // Halfway points: of doubles, which the exact path settles, and of
        // neither, and of floats whose product with a power of ten is not
        // exact; floats beyond the normal ones; zeros.
        "9.60957e+07", "96095700", "728698.40625", "-7.2869840625e+05", "16777217", "1.4e-45", "3.4e+38",
        "1e-38", "0e+99", "-0", "0.00000000000", "99999999999e+99",
        // The powers of ten the lanes hold, from 10^-24 to 10^7, at their
        // ends and past them, and far past them.
        "1e-24", "-1.5e-24", "9.9999999e+14", "1e+08", "1.5e-30", "-2.5e+15"};
    add_every_byte(odd, "-3.5e+0");
    const char *mixed[] = {"-72.7186", "-9.57952e-07", "822.716",   "0.000214952", "-0.000214952", "457677",
                           "9.22864e+07", "1e+06",     "-4.7645E+07", ".5",        "3.",           "+1.5e-03",
                           "0",          "-203259",  "-1.23456e-06", "5e+10"};
    std::vector<int> places = first_and_last_places(10, 48);
    for (const std::string &answer : odd) {
        for (int at : places) {
            for (int lead : {0, 1, 13, 63}) {
                std::string text(static_cast<std::size_t>(lead), ' ');
                for (int k = 0; k < 60; ++k) {
                    text += k == at || k == at + 23 ? answer : mixed[k % 16];
                    text += k % 9 == 4 ? "\r\n" : k % 7 == 2 ? " " : "\n";
                }
                // The text's end, where the loop takes no answer in the last
                // bytes, right after the last answer or further.
                text += std::string(lead % 2 ? 1 : 20, ' ');
                const char *end = text.data() + text.size();
                // More elements than answers, and a row that ends amid them.
                for (std::size_t size : {300, 37}) {
                    std::vector<float> chosen(size), plain(size);
                    decimal_run a = scan_row_of_decimals(text.data(), end, chosen.data(), chosen.data() + size,
                                                         walk_form::chosen);
                    decimal_run b = scan_row_of_decimals(text.data(), end, plain.data(), plain.data() + size,
                                                         walk_form::plain);
                    std::string shown = "\"" + answer + "\" at " + std::to_string(at) + ", " +
                                        std::to_string(lead) + " bytes before, a row of " + std::to_string(size);
                    expect_same_runs(a, chosen.data(), b, plain.data(), shown);
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
}

// Where the machine has them, the lanes take a run of the forms printf
// writes whole but for its last bytes, where they hand over to the loop;
// the plain form takes none.
TEST(scan_decimals_in_lanes, the_lanes_take_mixed_forms_where_the_machine_has_them)
{
    const char *mixed[] = {"-72.7186", "-9.57952e-07", "822.716", "0.000214952", "457677", "9.22864e+07", "1e+06"};
    std::string text;
    for (int k = 0; k < 400; ++k)
        text += std::string(mixed[k % 7]) + "\n";
    const char *end = text.data() + text.size();
    std::vector<float> row(400);
    decimal_run plain = scan_decimals_in_lanes(text.data(), end, row.data(), row.data() + row.size(), walk_form::plain);
    EXPECT_EQ(plain.element, row.data());
    EXPECT_EQ(plain.p, text.data());
    if (!decimal_lanes_available())
        GTEST_SKIP() << "this machine has no lanes";
    decimal_run chosen = scan_decimals_in_lanes(text.data(), end, row.data(), row.data() + row.size());
    // All but those of the last window and of the loop's room after it.
    EXPECT_GE(chosen.element - row.data(), 390);
    for (std::ptrdiff_t k = 0; k < chosen.element - row.data(); ++k)
        EXPECT_EQ(bits_of(row[k]), bits_of(std::strtof(mixed[k % 7], nullptr))) << k;
}

// Near the text's end, where the loop takes no answer for lack of room,
// the lanes take none either: with the end at each place of a window, right
// after an answer or some bytes on.
TEST(scan_decimals_in_lanes, the_lanes_stop_where_the_loop_stops_near_the_end)
{
    const char *answers[] = {"018", "-9.57952e-07", "822.716", "1e+06", "-0.000214952", "7", "3.5e+02"};
    for (int count : {1, 3, 14}) {
        for (int lead = 0; lead < 64; ++lead) {
            for (int pad = 0; pad <= 20; ++pad) {
                std::string text(static_cast<std::size_t>(lead), ' ');
                for (int k = 0; k < count; ++k)
                    text += std::string(answers[(k + lead) % 7]) + "\n";
                text += std::string(static_cast<std::size_t>(pad), ' ');
                const char *end = text.data() + text.size();
                std::vector<float> chosen(100), plain(100);
                decimal_run a = scan_row_of_decimals(text.data(), end, chosen.data(), chosen.data() + 100,
                                                     walk_form::chosen);
                decimal_run b = scan_row_of_decimals(text.data(), end, plain.data(), plain.data() + 100,
                                                     walk_form::plain);
                std::string shown = std::to_string(count) + " answers, " + std::to_string(lead) +
                                    " bytes before, " + std::to_string(pad) + " after";
                expect_same_runs(a, chosen.data(), b, plain.data(), shown);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(scan_int, valid_values_and_where_parsing_stops)
{
    // The text and base are what a message needs to say how "08" was read.
    struct {
        const char *text;
        long long value;
        std::size_t consumed;
        int base;
    } cases[] = {
        {"2", 2, 1, 10},          {" \n+2", 2, 4, 10},     {"-7", -7, 2, 10},      {"010", 8, 3, 8},
        {"0x3", 3, 3, 16},        {"0XfF", 255, 4, 16},    {"08", 0, 1, 8},        {"2.5", 2, 1, 10},
        {"0", 0, 1, 8},           {"-0x10", -16, 5, 16},   {"12abc", 12, 2, 10},   {"2147483647", 2147483647, 10, 10},
        {"0x1g", 1, 3, 16},       {"\t-0777 ", -511, 6, 8},
    };
    for (const auto &c : cases) {
        int_result r = scan_int_text(c.text);
        std::string text = c.text;
        std::string taken = text.substr(0, c.consumed).substr(text.find_first_not_of(" \t\n"));
        EXPECT_EQ(r.status, scan_status::ok) << "input: \"" << c.text << "\"";
        EXPECT_EQ(r.value, c.value) << "input: \"" << c.text << "\"";
        EXPECT_FALSE(r.too_large) << "input: \"" << c.text << "\"";
        EXPECT_EQ(r.consumed, c.consumed) << "input: \"" << c.text << "\"";
        EXPECT_EQ(r.base, c.base) << "input: \"" << c.text << "\"";
        EXPECT_EQ(r.text, taken) << "input: \"" << c.text << "\"";
        // Through a buffer of one byte, the answer is the same.
        int_result bytewise = scan_int_text(c.text, 1);
        EXPECT_EQ(bytewise.value, r.value) << "input: \"" << c.text << "\" a byte at a time";
        EXPECT_EQ(bytewise.consumed, r.consumed) << "input: \"" << c.text << "\" a byte at a time";
        EXPECT_EQ(bytewise.base, r.base) << "input: \"" << c.text << "\" a byte at a time";
    }
}

// --- out of range ---------------------------------------------------------

TEST(scan_int, out_of_range_is_flagged_with_its_sign)
{
    for (const char *text : {"9999999999999", "0x7fffffffffffffffffff", "-99999999999999999999999"}) {
        int_result r = scan_int_text(text);
        EXPECT_EQ(r.status, scan_status::ok) << "input: \"" << text << "\"";
        EXPECT_TRUE(r.too_large) << "input: \"" << text << "\"";
        EXPECT_EQ(r.value < 0, text[0] == '-') << "input: \"" << text << "\"";
        EXPECT_EQ(r.consumed, std::strlen(text)) << "input: \"" << text << "\"";
    }
}

// --- invalid input --------------------------------------------------------

TEST(scan, texts_that_are_not_numbers)
{
    // Several of these only start a number; the C library takes some of them
    // ("1e" as 1), but an answer cut short is more likely a typing slip.
    const char *float_cases[] = {"abc", "-", "+", ".", "+.", "-.e1", "e5", "1e", "1e+", "1.5E-", "0x",
                                 "0xg", "0x.", "-0x", "0x1p", "0x1p-", "i", "in", "infin", "infinit",
                                 "n", "na", "nan(", "nan(12", "nan(1 2)", "--1", "\x01", "1e+:5",
                                 "1e+:5           "};
    for (const char *text : float_cases)
        EXPECT_EQ(scan_float_text(text).status, scan_status::not_a_number) << "input: \"" << text << "\"";
    const char *int_cases[] = {"abc", "-", "+", "0x", "0xg", "-0X", ".5", "--1", "x1"};
    for (const char *text : int_cases)
        EXPECT_EQ(scan_int_text(text).status, scan_status::not_a_number) << "input: \"" << text << "\"";
}

TEST(scan, end_of_input_and_read_errors)
{
    for (const char *text : {"", "   \n\t "}) {
        EXPECT_EQ(scan_float_text(text).status, scan_status::ended) << "input: \"" << text << "\"";
        EXPECT_EQ(scan_int_text(text).status, scan_status::ended) << "input: \"" << text << "\"";
    }
    {
        string_streams s("  ");
        s.read_error = 5;
        EXPECT_EQ(scan_float(s.io.in).status, scan_status::read_failed);
    }
    {
        // Digits cut off by a read error are not an answer.
        string_streams s("12");
        s.read_error = 5;
        EXPECT_EQ(scan_int(s.io.in).status, scan_status::read_failed);
    }
    // Nor is a text cut off by one before it could become a number: the
    // read error is what went wrong, not the text.
    for (const char *text : {"-", "+", "1e", "1e+", "0x", "0x1p", "in", "infin", "na", "nan(ab", "."}) {
        string_streams s(text);
        s.read_error = 5;
        EXPECT_EQ(scan_float(s.io.in).status, scan_status::read_failed) << "input: \"" << text << "\"";
    }
    for (const char *text : {"-", "+", "0x", "-0X"}) {
        string_streams s(text);
        s.read_error = 5;
        EXPECT_EQ(scan_int(s.io.in).status, scan_status::read_failed) << "input: \"" << text << "\"";
    }
}

TEST(scan, failed_answer_text_is_kept_for_the_message)
{
    for (bool typed : {false, true}) {
        string_streams s("1e+abcdef", 4, 4);
        float_answer a = scan_float(s.io.in);
        ASSERT_EQ(a.status, scan_status::not_a_number);
        take_rest_of_answer(s.io.in, a.text, !typed);
        // Typed, only what is already buffered is added: a message never
        // waits.
        EXPECT_EQ(std::string(a.text.bytes, a.text.length), typed ? "1e+a" : "1e+abcdef");
    }

    string_streams whole("1e+x rest");
    float_answer a = scan_float(whole.io.in);
    take_rest_of_answer(whole.io.in, a.text, true);
    EXPECT_EQ(std::string(a.text.bytes, a.text.length), "1e+x");
    EXPECT_FALSE(a.text.cut);

    string_streams long_word(std::string(100, 'z'));
    a = scan_float(long_word.io.in);
    take_rest_of_answer(long_word.io.in, a.text, true);
    EXPECT_EQ(a.text.length, answer_text_capacity);
    EXPECT_TRUE(a.text.cut);
}

// --- buffer boundaries ----------------------------------------------------

// The dimension and three more integers, then floats until one fails, as
// bits, read through a buffer of the given size.
std::vector<std::uint32_t> scan_sequence(const std::string &text, std::size_t capacity)
{
    string_streams s(text, capacity, capacity);
    std::vector<std::uint32_t> values;
    for (int i = 0; i < 4; ++i)
        values.push_back(static_cast<std::uint32_t>(scan_int(s.io.in).value));
    for (float_answer a = scan_float(s.io.in); a.status == scan_status::ok; a = scan_float(s.io.in))
        values.push_back(bits_of(a.value));
    return values;
}

TEST(scan, tokens_across_buffer_boundaries_parse_the_same)
{
    const std::string text =
        "2 0x1F 010 -7 1.5 -0.25e-3 0x1.8p3 inf -Infinity nan 1e39 .5 12345678901234567890 3.4028235e38 "
        "0x.8 1. 1e-46 7\n";
    std::vector<std::uint32_t> expected = scan_sequence(text, 1 << 16);
    ASSERT_EQ(expected.size(), 18u);
    for (std::size_t capacity : {1, 2, 3, 5, 7, 16})
        EXPECT_EQ(scan_sequence(text, capacity), expected) << "buffer of " << capacity;
}

// --- against the C library ------------------------------------------------

// The text after any white space and sign.
std::string unsigned_part(const std::string &text)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return "";
    if (text[at] == '+' || text[at] == '-')
        ++at;
    return text.substr(at);
}

// Where the C library takes a text that only starts a number: we refuse it.
bool only_starts_a_number(const std::string &taken)
{
    std::string t = unsigned_part(taken);
    if (t == "0x" || t == "0X" || t == "0x." || t == "0X.")
        return true;
    if (!t.empty() && (t.back() == '+' || t.back() == '-'))
        t.pop_back();
    return !t.empty() && std::strchr("eEpP", t.back());
}

// glibc's scanf stops after "nan", where the C standard lets "nan(chars)"
// continue; we follow the standard.
bool nan_with_parenthesis(const std::string &text)
{
    std::string t = unsigned_part(text).substr(0, 4);
    for (char &c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t == "nan(";
}

// Where we found no number: sscanf found none either, or took a text that
// only starts one; at the end of the input it converted nothing.
bool agrees_on_failure(scan_status ours, int converted, const std::string &theirs_taken)
{
    if (ours == scan_status::not_a_number)
        return converted != 1 || only_starts_a_number(theirs_taken);
    return converted == EOF;
}

std::string random_token(std::mt19937 &random)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto digits = [&](int most, const char *set, int set_size) {
        std::string d;
        for (int i = pick(most + 1); i > 0; --i)
            d += set[pick(set_size)];
        return d;
    };
    const char *dec = "0123456789";
    const char *hex = "0123456789abcdefABCDEF";
    std::string t;
    static const char *spaces[] = {"", "", " ", "\n", "\t", "\r\n", "\v\f "};
    t += spaces[pick(7)];
    if (pick(3) == 0)
        t += "+-"[pick(2)];
    switch (pick(10)) {
    case 0: {
        static const char *words[] = {"inf", "INF", "Infinity", "iNfInItY", "nan", "NaN", "nan(", "nan(x1_)"};
        std::string w = words[pick(8)];
        t += pick(4) == 0 ? w.substr(0, static_cast<std::size_t>(pick(static_cast<int>(w.size())) + 1)) : w;
        break;
    }
    case 1:
    case 2:
        t += pick(2) ? "0x" : "0X";
        t += digits(9, hex, 22);
        if (pick(2))
            t += "." + digits(9, hex, 22);
        if (pick(2)) {
            t += "pP"[pick(2)];
            if (pick(2))
                t += "+-"[pick(2)];
            t += digits(3, dec, 10);
        }
        break;
    default:
        t += pick(4) == 0 ? "0" : "";
        t += digits(pick(4) == 0 ? 45 : 9, dec, 10);
        if (pick(2))
            t += "." + digits(pick(5) == 0 ? 60 : 8, dec, 10);
        if (pick(3) == 0) {
            t += "eE"[pick(2)];
            if (pick(2))
                t += "+-"[pick(2)];
            t += digits(pick(5) == 0 ? 4 : 2, dec, 10);
        }
    }
    static const char *tails[] = {"", " ", "\n", "x", ".", "e", "+", "5", "(", "p", "0x"};
    t += tails[pick(11)];
    return t;
}

TEST(scan_float, random_tokens_agree_with_c_library)
{
    SKIP_UNLESS_GLIBC();
    std::mt19937 random(1221);
    int failures = 0;
    for (int i = 0; i < 1000000 && failures < 10; ++i) {
        // Every other token is followed by blanks, so that answers both near
        // the end of the buffer and well inside it are read.
        std::string text = random_token(random) + (i % 2 ? "" : "          ");
        float_result ours = scan_float_text(text, 64, i % 3 != 0);
        float theirs_value = 0;
        int theirs_consumed = -1;
        int converted = std::sscanf(text.c_str(), "%f%n", &theirs_value, &theirs_consumed);
        std::string theirs_taken = converted == 1 ? text.substr(0, static_cast<std::size_t>(theirs_consumed)) : "";
        bool agrees;
        if (nan_with_parenthesis(text))
            agrees = ours.status == (text.find(')') != std::string::npos ? scan_status::ok : scan_status::not_a_number);
        else if (ours.status == scan_status::ok)
            agrees = converted == 1 && ours.bits == bits_of(theirs_value) &&
                     ours.consumed == static_cast<std::size_t>(theirs_consumed);
        else
            agrees = agrees_on_failure(ours.status, converted, theirs_taken);
        if (!agrees) {
            ++failures;
            ADD_FAILURE() << "input: \"" << text << "\": ours status " << static_cast<int>(ours.status) << " bits 0x"
                          << std::hex << ours.bits << std::dec << " took " << ours.consumed << "; sscanf "
                          << converted << " bits 0x" << std::hex << bits_of(theirs_value) << std::dec << " took "
                          << theirs_consumed;
        }
    }
}

// Numbers as programs print them, and decimals within a hair of a halfway
// point between two floats, where a conversion through double could round
// twice.
std::string program_token(std::mt19937 &random, int shape)
{
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> magnitude(-45, 38);
    double value = unit(random) * std::pow(10.0, magnitude(random));
    char text[96];
    switch (shape) {
    case 0:
        std::snprintf(text, sizeof text, "%.3f", unit(random) * 1000);
        break;
    case 1:
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(random() % 20000000) - 10000000);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%.8e", value);
        break;
    case 3:
        std::snprintf(text, sizeof text, "%.18E", value);
        break;
    case 4:
        std::snprintf(text, sizeof text, "%.17g", value);
        break;
    case 5:
        std::snprintf(text, sizeof text, "%.6g", value);
        break;
    default: {
        // The exact halfway point between a float and the next, written out
        // to 9 to 30 digits, so that it lands on, just below or just above it.
        std::uint32_t bits = static_cast<std::uint32_t>(random()) & 0x7f7fffffu;
        float low;
        std::memcpy(&low, &bits, sizeof low);
        double halfway = (static_cast<double>(low) + static_cast<double>(std::nextafter(low, std::numeric_limits<float>::infinity()))) / 2;
        std::snprintf(text, sizeof text, "%.*e", 8 + static_cast<int>(random() % 22), halfway);
        break;
    }
    }
    return text;
}

TEST(scan_float, numbers_as_programs_write_them_agree_with_c_library)
{
    SKIP_UNLESS_GLIBC();
    const char *shapes[] = {"fixed", "integer", "%.8e", "%.18E", "%.17g", "%.6g", "near halfway"};
    std::mt19937 random(3443);
    for (int shape = 0; shape < 7; ++shape) {
        int failures = 0;
        for (int i = 0; i < 150000 && failures < 10; ++i) {
            // Inside the buffer, at its very end, and in an empty buffer.
            std::string text = program_token(random, shape) + (i % 2 ? "" : "\n   ");
            float_result ours = scan_float_text(text, 64, i % 3 != 0);
            float theirs = 0;
            int consumed = -1;
            int converted = std::sscanf(text.c_str(), "%f%n", &theirs, &consumed);
            if (ours.status != scan_status::ok || converted != 1 || ours.bits != bits_of(theirs) ||
                ours.consumed != static_cast<std::size_t>(consumed)) {
                ++failures;
                ADD_FAILURE() << shapes[shape] << " input: \"" << text << "\": ours 0x" << std::hex << ours.bits
                              << std::dec << " took " << ours.consumed << "; sscanf 0x" << std::hex
                              << bits_of(theirs) << std::dec << " took " << consumed;
            }
        }
    }
}

TEST(scan_int, random_tokens_agree_with_c_library)
{
    SKIP_UNLESS_GLIBC();
    std::mt19937 random(2112);
    int failures = 0;
    for (int i = 0; i < 300000 && failures < 10; ++i) {
        std::string text = random_token(random);
        int_result ours = scan_int_text(text, 64);
        long long theirs_value = 0;
        int theirs_consumed = -1;
        int converted = std::sscanf(text.c_str(), "%lli%n", &theirs_value, &theirs_consumed);
        std::string theirs_taken = converted == 1 ? text.substr(0, static_cast<std::size_t>(theirs_consumed)) : "";
        bool agrees;
        if (ours.status == scan_status::ok)
            agrees = converted == 1 && ours.consumed == static_cast<std::size_t>(theirs_consumed) &&
                     (ours.too_large || ours.value == theirs_value);
        else
            agrees = agrees_on_failure(ours.status, converted, theirs_taken);
        if (!agrees) {
            ++failures;
            ADD_FAILURE() << "input: \"" << text << "\": ours status " << static_cast<int>(ours.status) << " value "
                          << ours.value << " took " << ours.consumed << "; sscanf " << converted << " value "
                          << theirs_value << " took " << theirs_consumed;
        }
    }
}

} // namespace
