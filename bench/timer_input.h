#ifndef ROW_EXTREMES_BENCH_TIMER_INPUT_H
#define ROW_EXTREMES_BENCH_TIMER_INPUT_H

// What the timers that read a matrix file from memory share: their command
// line, the file read whole, and the median and quartiles of their rounds.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A timer's command line, MATRIX_FILE [ROUNDS [OPTION]]: the file read
// whole, the count of rounds, or default_rounds, and whether the timer's
// one option, where it has one, follows them; false, with the usage or the
// reason on stderr, where there is no file, no round or another word.
struct timer_arguments {
    std::vector<char> text;
    int rounds;
    bool option;
};

inline bool take_timer_arguments(int argc, char **argv, const char *name, int default_rounds,
                                 timer_arguments &arguments, const char *option = nullptr)
{
    arguments.option = option && argc > 3 && std::strcmp(argv[3], option) == 0;
    if (argc < 2 || argc > 4 || (argc == 4 && !arguments.option)) {
        if (option)
            std::fprintf(stderr, "usage: %s MATRIX_FILE [ROUNDS [%s]]\n", name, option);
        else
            std::fprintf(stderr, "usage: %s MATRIX_FILE [ROUNDS]\n", name);
        return false;
    }
    if (!read_whole_file(argv[1], arguments.text))
        return false;
    arguments.rounds = argc > 2 ? std::atoi(argv[2]) : default_rounds;
    if (arguments.rounds < 1) {
        std::fprintf(stderr, "%s: ROUNDS must be 1 or more\n", name);
        return false;
    }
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
