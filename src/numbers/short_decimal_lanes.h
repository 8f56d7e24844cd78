#ifndef ROW_EXTREMES_SHORT_DECIMAL_LANES_H
#define ROW_EXTREMES_SHORT_DECIMAL_LANES_H

// Runs of short decimals eight at a time, one to each 64-bit lane of a
// 512-bit vector, where the machine has AVX-512 with its byte permutes: a
// wider twin of the block walk, chosen once, at run time.

// Whether this machine and system run the lanes' instructions; false where
// the program is built for no x86-64, whose builds have no lanes at all.
bool short_decimal_lanes_available();

struct short_decimal_lanes_run {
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
// short_decimal_lanes_available().
short_decimal_lanes_run walk_short_decimals_in_lanes(const char *q, const char *last, float *element,
                                                     float *row_end);

#endif
