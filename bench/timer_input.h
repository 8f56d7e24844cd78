#ifndef ROW_EXTREMES_BENCH_TIMER_INPUT_H
#define ROW_EXTREMES_BENCH_TIMER_INPUT_H

// What the timers that read a matrix file from memory share: the file read
// whole, and the median and quartiles of their rounds.

#include <algorithm>
#include <cstdio>
#include <vector>

// The whole of the file named, or false, with the reason on stderr.
inline bool read_whole_file(const char *name, std::vector<char> &text)
{
    std::FILE *file = std::fopen(name, "rb");
    if (!file) {
        std::perror(name);
        return false;
    }
    char block[1 << 16];
    for (std::size_t count; (count = std::fread(block, 1, sizeof block, file)) > 0;)
        text.insert(text.end(), block, block + count);
    std::fclose(file);
    return true;
}

// The median and the quartiles of a round's seconds, in nanoseconds per
// element.
struct round_spread {
    double median;
    double first_quartile;
    double third_quartile;
};

inline round_spread spread_per_element(std::vector<double> seconds, double elements)
{
    std::sort(seconds.begin(), seconds.end());
    std::size_t n = seconds.size();
    return {seconds[n / 2] * 1e9 / elements, seconds[n / 4] * 1e9 / elements, seconds[(3 * n) / 4] * 1e9 / elements};
}

#endif
