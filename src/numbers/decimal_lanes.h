#ifndef ROW_EXTREMES_DECIMAL_LANES_H
#define ROW_EXTREMES_DECIMAL_LANES_H

#include <cstddef>
#include <cstdint>

// Runs of decimals several at a time in the lanes of a 512-bit vector,
// where the machine has AVX-512 with its byte permutes, chosen once, at run
// time: short decimals eight at a time, a wider twin of the block walk, and
// the forms printf writes four at a time, a wider twin of the loop of
// buffered decimals, whose branches on the form mispredict where forms come
// mixed; and what the echo looks its fields up by, sixteen values at a time.

// Whether this machine and system run the lanes' instructions; false where
// the program is built for no x86-64, whose builds have no lanes at all.
bool decimal_lanes_available();

struct decimal_lanes_run {
    // Past the last answer taken, at the white space after it, or where the
    // run started.
    const char *q;
    float *element;
};

// The short decimals from q, an answer's start or white space before one,
// 64 bytes at a time while the 64 from q lie before last, the last place
// with room, and eight elements or more are left before row_end: each only
// as recognise_short_decimal takes it, with the same float, the answers
// before it all taken, and only white space between them. It stops before
// the first answer that any of that does not hold for, to be taken the
// plain way, which settles what it is. Only where
// decimal_lanes_available().
decimal_lanes_run walk_short_decimals_in_lanes(const char *q, const char *last, float *element, float *row_end);

// The decimals from q, an answer's start or white space before one, 64
// bytes at a time while they lie before end, and four at a time while as
// many elements are left before row_end: an optional sign, digits with at
// most one point, and printf's exponent or none (a letter, a sign and two
// digits), in 16 bytes with the exponent or 12 without, with only white
// space between them; each with the float decimal_to_float gives it, where
// that settles it there. It stops before the first answer that any of that
// does not hold for, or that is too long for a lane, to be taken the plain
// way. Only where decimal_lanes_available().
decimal_lanes_run walk_decimals_in_lanes(const char *q, const char *end, float *element, float *row_end);

// What the echo makes of a batch of echo_batch values before any of their
// fields is written, as its forms for every machine make it, sixteen values
// at a time: each value's tenths, its key, and its head and tail indices
// (echo_keys.h). Returns how many have small fields, and a bit for each
// that has neither a small field nor a head and a tail, its index in the
// batch. Only where decimal_lanes_available().
struct echo_batch_keys {
    std::size_t smalls;
    std::uint64_t others;
};
echo_batch_keys echo_keys_in_lanes(const float *values, std::uint32_t *tenths, std::uint32_t *keys,
                                   std::uint32_t *heads, std::uint32_t *tails);

#endif
