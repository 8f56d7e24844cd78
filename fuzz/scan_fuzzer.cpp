// Feeds arbitrary bytes to the number scanner the way the dialogue does: one
// integer, then floats until one fails. The same bytes are read once through
// a large buffer and once through a tiny one (its size from the first byte),
// and both reads must agree answer by answer. Every float taken must be what
// strtof makes of the same text, and must format as snprintf formats it.
// Wherever the fast path takes an answer from the buffer, the full scan of
// the same bytes must give the same float and end at the same byte; and the
// recogniser must find the same answer taking vectors or words as taking
// bytes, and its short form the same where it takes one; a run of short
// decimals, and the buffered decimals that the lanes and the loop after
// them take, must read as the answers one by one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "streams/text_streams.h"
#include "numbers/answer_grammar.h"
#include "numbers/number_format.h"
#include "numbers/number_scan.h"

namespace {

struct byte_source {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t offset;
};

long read_bytes(void *source, char *buffer, std::size_t capacity)
{
    auto &s = *static_cast<byte_source *>(source);
    std::size_t count = s.size - s.offset < capacity ? s.size - s.offset : capacity;
    std::memcpy(buffer, s.data + s.offset, count);
    s.offset += count;
    return static_cast<long>(count);
}

int discard(void *, const char *, std::size_t)
{
    return 0;
}

// The recogniser's first step in a vector and in a word against its byte
// form, on the answer at start.
void compare_steps_with_bytes(const std::uint8_t *data, std::size_t size, std::size_t start)
{
    const char *text = reinterpret_cast<const char *>(data);
    const char *p = text + start;
    const char *end = text + size;
    while (p < end && is_space(static_cast<unsigned char>(*p)))
        ++p;
    if (p == end)
        return;
    for (bool final : {false, true}) {
        answer_parts b = recognise_answer<false>(p, end, final);
        for (bool vectors : {false, true}) {
            answer_parts w = vectors ? recognise_answer<true, false, true>(p, end, final)
                                     : recognise_answer<true, false, false>(p, end, final);
            bool same = w.form == b.form && w.end == b.end && w.negative == b.negative;
            if (same && w.form == answer_form::decimal)
                same = w.truncated == b.truncated && w.mantissa == b.mantissa && w.mantissa_end == b.mantissa_end &&
                       w.exponent == b.exponent &&
                       (w.truncated || (w.significand == b.significand && w.fraction == b.fraction));
            if (same && w.form == answer_form::unfinished)
                same = w.phase == b.phase;
            if (!same) {
                std::fprintf(stderr, "%s and bytes differ on \"%.*s\"\n", vectors ? "vectors" : "words",
                             static_cast<int>(end - p), p);
                std::abort();
            }
        }
        // The short form takes what the byte form takes as a decimal with no
        // exponent, of a mantissa of at most seven bytes ended by white space,
        // and only that, as the same number.
        for (bool vectors : {false, true}) {
            if (!final || end - p < short_decimal_room)
                break;
            short_decimal s = vectors ? recognise_short_decimal<true>(p) : recognise_short_decimal<false>(p);
            bool short_one = b.form == answer_form::decimal && b.mantissa_end == b.end &&
                             b.mantissa_end - b.mantissa <= 7 && b.end < end &&
                             is_space(static_cast<unsigned char>(*b.end));
            bool same = s.taken == short_one;
            if (same && short_one)
                same = s.end == b.end && s.negative == b.negative && s.significand == b.significand &&
                       s.fraction == b.fraction;
            if (!same) {
                std::fprintf(stderr, "the short form in %s and bytes differ on \"%.*s\"\n",
                             vectors ? "vectors" : "words", static_cast<int>(end - p), p);
                std::abort();
            }
        }
    }
}

// The fast path on the bytes at start, against the full scan of them.
void compare_fast_with_full(const std::uint8_t *data, std::size_t size, std::size_t start)
{
    const char *text = reinterpret_cast<const char *>(data);
    const char *p = text + start;
    float fast;
    if (!scan_buffered_decimal(p, text + size, fast))
        return;
    byte_source source{data + start, size - start, 0};
    text_streams io;
    open_text_streams(io, read_bytes, &source, 1 << 16, discard, nullptr, 64);
    float_answer full = scan_float_in_full(io.in);
    std::size_t full_end = start + source.offset - static_cast<std::size_t>(io.in.end() - io.in.next());
    std::uint32_t fast_bits, full_bits;
    std::memcpy(&fast_bits, &fast, sizeof fast_bits);
    std::memcpy(&full_bits, &full.value, sizeof full_bits);
    if (full.status != scan_status::ok || fast_bits != full_bits || full_end != static_cast<std::size_t>(p - text)) {
        std::fprintf(stderr, "fast path on \"%.*s\" gave %08x ending at %zu, the full scan %08x ending at %zu\n",
                     static_cast<int>(full_end - start), text + start, fast_bits,
                     static_cast<std::size_t>(p - text), full_bits, full_end);
        std::abort();
    }
}

struct answer {
    scan_status status;
    std::uint32_t bits;
    long long value;
    int base;
    std::size_t end;
};

std::vector<answer> scan_all(const std::uint8_t *data, std::size_t size, std::size_t capacity, bool check)
{
    byte_source source{data, size, 0};
    text_streams io;
    open_text_streams(io, read_bytes, &source, capacity, discard, nullptr, 64);
    std::vector<answer> answers;
    auto position = [&] { return source.offset - static_cast<std::size_t>(io.in.end() - io.in.next()); };

    int_answer first = scan_int(io.in);
    answers.push_back({first.status, 0, first.value, first.base, position()});
    while (answers.back().status == scan_status::ok && answers.size() < 4096) {
        std::size_t start = position();
        if (check) {
            compare_steps_with_bytes(data, size, start);
            compare_fast_with_full(data, size, start);
        }
        float_answer a = scan_float(io.in);
        std::uint32_t bits;
        std::memcpy(&bits, &a.value, sizeof bits);
        answers.push_back({a.status, a.status == scan_status::ok ? bits : 0, 0, 0, position()});
        if (!check || a.status != scan_status::ok)
            continue;
        std::string text(reinterpret_cast<const char *>(data) + start, position() - start);
        char *end = nullptr;
        float expected = std::strtof(text.c_str(), &end);
        std::uint32_t expected_bits;
        std::memcpy(&expected_bits, &expected, sizeof expected_bits);
        // glibc reads the NaN's payload from the text in parentheses; its
        // own scanf does not, so neither bits nor extent are compared there.
        bool nan_text = text.find('(') != std::string::npos;
        if (!nan_text && (end != text.c_str() + text.size() || expected_bits != bits)) {
            std::fprintf(stderr, "scan of \"%s\" gave %08x, strtof %08x\n", text.c_str(), bits, expected_bits);
            std::abort();
        }
        char ours[fixed1_room(6)];
        char theirs[64];
        std::size_t length = format_fixed1(ours, a.value, 6);
        std::snprintf(theirs, sizeof theirs, "%6.1f", static_cast<double>(a.value));
        if (std::string(ours, length) != theirs) {
            std::fprintf(stderr, "format of %08x gave \"%.*s\", snprintf \"%s\"\n", bits, static_cast<int>(length),
                         ours, theirs);
            std::abort();
        }
    }
    return answers;
}

// Whether a run took the answers as they read one by one: the same floats,
// ending where the last taken ends, or past white space after it where the
// run may pass the white space before an answer it leaves.
bool reads_as_answers(const decimal_run &run, const std::vector<float> &row, const std::vector<answer> &whole,
                      const char *text, bool passes_space)
{
    std::size_t taken = static_cast<std::size_t>(run.element - row.data());
    if (taken >= whole.size())
        return false;
    const char *after = text + whole[taken].end;
    while (passes_space && after < run.p && is_space(static_cast<unsigned char>(*after)))
        ++after;
    if (after != run.p)
        return false;
    for (std::size_t i = 0; i < taken; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &row[i], sizeof bits);
        if (whole[1 + i].status != scan_status::ok || whole[1 + i].bits != bits)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::size_t tiny = 1 + data[0] % 16;
    std::vector<answer> whole = scan_all(data + 1, size - 1, 1 << 16, true);
    std::vector<answer> pieces = scan_all(data + 1, size - 1, tiny, false);
    // A run of short decimals after the dimension is the answers read one by
    // one: the same floats, ending at the same byte.
    // Both forms of the walk: the one chosen for this machine and the plain,
    // which take the same run.
    std::size_t taken_first = 0;
    bool first_form = true;
    for (walk_form form : {walk_form::chosen, walk_form::plain}) {
        if (whole[0].status != scan_status::ok)
            break;
        const char *text = reinterpret_cast<const char *>(data + 1);
        std::vector<float> row(4000);
        decimal_run run = scan_short_decimals(text + whole[0].end, text + size - 1, row.data(),
                                              row.data() + row.size(), form);
        std::size_t taken = static_cast<std::size_t>(run.element - row.data());
        if (!reads_as_answers(run, row, whole, text, false)) {
            std::fprintf(stderr, "the run of short decimals took %zu answers, unlike the scan one by one\n", taken);
            std::abort();
        }
        if (!first_form && taken != taken_first) {
            std::fprintf(stderr, "the chosen walk took %zu answers, the plain one %zu\n", taken_first, taken);
            std::abort();
        }
        taken_first = taken;
        first_form = false;
    }
    // The buffered decimals after the dimension, taken by the lanes where
    // this machine has them and then by the loop of buffered decimals, as
    // the dialogue takes a row, read as the answers one by one.
    if (whole[0].status == scan_status::ok) {
        const char *text = reinterpret_cast<const char *>(data + 1);
        const char *end = text + size - 1;
        std::vector<float> row(4000);
        float *const row_end = row.data() + row.size();
        decimal_run run = scan_decimals_in_lanes(text + whole[0].end, end, row.data(), row_end);
        run = scan_buffered_decimals(run.p, end, run.element, row_end);
        std::size_t taken = static_cast<std::size_t>(run.element - row.data());
        // The loop passes the white space before an answer it then leaves.
        if (!reads_as_answers(run, row, whole, text, true)) {
            std::fprintf(stderr, "the lanes and the loop took %zu answers, unlike the scan one by one\n", taken);
            std::abort();
        }
    }
    if (whole.size() != pieces.size())
        std::abort();
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (whole[i].status != pieces[i].status || whole[i].bits != pieces[i].bits ||
            whole[i].value != pieces[i].value || whole[i].base != pieces[i].base || whole[i].end != pieces[i].end) {
            std::fprintf(stderr, "answer %zu differs with a buffer of %zu bytes\n", i, tiny);
            std::abort();
        }
    return 0;
}
