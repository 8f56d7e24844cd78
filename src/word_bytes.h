#ifndef ROW_EXTREMES_WORD_BYTES_H
#define ROW_EXTREMES_WORD_BYTES_H

// Eight bytes of text handled at once in a 64-bit word, the first byte of the
// text in the lowest byte of the word, as a little-endian load puts it.

#include <cstdint>
#include <cstring>

inline bool little_endian()
{
    const std::uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

constexpr std::uint64_t every_byte(unsigned char b)
{
    return 0x0101010101010101ULL * b;
}

// The index of the lowest nonzero byte of a nonzero word.
inline int lowest_set_byte(std::uint64_t word)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(word) / 8;
#else
    int byte = 0;
    while (!(word & 0xff)) {
        word >>= 8;
        ++byte;
    }
    return byte;
// 0x80 in each byte of x that is 10 or more, exactly: a byte below 0x80
// reaches bit 7 when 0x76 is added only from 10 on, and carries no further.
inline std::uint64_t bytes_from_ten(std::uint64_t x)
{
    const std::uint64_t low7 = every_byte(0x7f);
    return (((x & low7) + every_byte(0x76)) | x) & every_byte(0x80);
}

#endif
}

// 0x80 in each byte of x that is zero, exactly: no carry crosses bytes.
inline std::uint64_t zero_bytes(std::uint64_t x)
{
    const std::uint64_t low7 = every_byte(0x7f);
    return ~(((x & low7) + low7) | x | low7);
}

// 0x80 in each byte of x that is 10 or more, exactly: a byte below 0x80
// reaches bit 7 when 0x76 is added only from 10 on, and carries no further.
inline std::uint64_t bytes_from_ten(std::uint64_t x)
{
    const std::uint64_t low7 = every_byte(0x7f);
    return (((x & low7) + every_byte(0x76)) | x) & every_byte(0x80);
}

#endif
