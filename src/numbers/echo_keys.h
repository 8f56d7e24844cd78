#ifndef ROW_EXTREMES_ECHO_KEYS_H
#define ROW_EXTREMES_ECHO_KEYS_H

// What the echo looks its fields up by, "%6.1f " each: the same for the
// forms of every machine and for the lanes of a wide vector, which make
// the same keys and indices several at a time.

#include <cstddef>
#include <cstdint>

// The values of a batch, whose keys are made before any field is written.
constexpr std::size_t echo_batch = 64;

// A value whose tenths lie below 10^4, below 999.95 in magnitude, has a
// small field, one word of the tail table by its key: its tenths, 10^4 more
// where it is negative.
constexpr std::uint32_t small_field_tenths = 10000;
// Where the negative fields start among the small ones, and the key of a
// value that has none: a power of two above every key.
constexpr std::uint32_t negative_fields = small_field_tenths;
constexpr std::uint32_t no_small_field = std::uint32_t{1} << 15;
static_assert(2 * small_field_tenths <= no_small_field, "every key lies below the key of none");

// The tail table: the four last digits of a field from 1000 on by its
// tenths modulo 10^4, then the small fields by their keys. The head table:
// by the tenths divided by 10^4, the positive heads, then the negative ones.
constexpr std::uint32_t small_fields_at = small_field_tenths;
// The tail index of a value with neither: from 10^7 on, or not finite.
constexpr std::uint32_t no_echo_tail = 0xffffffff;

// The bits of 1000.0f: a magnitude below it has its tenths in the table, or
// 10000 when it rounds up to 1000.0.
constexpr std::uint32_t thousand_bits = 0x447a0000;
// The bits of 1e7f: the tenths of a magnitude below it are below 10^8.
constexpr std::uint32_t ten_million_bits = 0x4b189680;

#endif
