#ifndef ROW_EXTREMES_TESTS_FLOAT_BITS_H
#define ROW_EXTREMES_TESTS_FLOAT_BITS_H

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

inline std::uint32_t bits_of(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float from_bits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The comparisons with the C library are with glibc's conversions, which the
// program matches; other C libraries print and read some values otherwise.
#ifdef __GLIBC__
#define SKIP_UNLESS_GLIBC() ((void)0)
#else
#define SKIP_UNLESS_GLIBC() GTEST_SKIP() << "compares with glibc's conversions"
#endif

#endif
