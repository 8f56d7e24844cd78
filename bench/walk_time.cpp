// The entry's walks alone: every row of a matrix file, read from memory by
// scan_buffered_run, as the entry reads the answers whole in its buffer,
// into one row that every row reuses. It prints the median and quartiles of
// the wall time of a pass over the whole text, in nanoseconds per element.
// entry_time runs the whole entry, whose matrix takes fresh pages each
// round: on a machine whose host clears them at their first touch, that
// moves its rounds more than a change of a walk's steps does. Here nothing
// touches a new page after the first pass.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "timer_input.h"
#include "numbers/number_scan.h"

int main(int argc, char **argv)
{
    timer_arguments arguments;
    if (!take_timer_arguments(argc, argv, "walk_time", 9, arguments))
        return 2;
    std::vector<char> &text = arguments.text;
    // Room after the last answer, as the input buffer has, for the walks'
    // loads past an answer's end.
    text.insert(text.end(), 64, '\n');
    int rounds = arguments.rounds;
    const char *const start = text.data();
    const char *const end = start + text.size();
    char *after_order;
    long n = std::strtol(start, &after_order, 10);
    if (n < 1) {
        std::fprintf(stderr, "walk_time: no order at the start of %s\n", argv[1]);
        return 2;
    }
    std::vector<float> row(static_cast<std::size_t>(n));
    std::vector<double> times;
    double sum = 0;
    for (int round = 0; round < rounds; ++round) {
        auto began = std::chrono::steady_clock::now();
        const char *p = after_order;
        for (long i = 0; i < n; ++i) {
            float *element = row.data();
            float *const row_end = element + n;
            while (element < row_end) {
                decimal_run run = scan_buffered_run(p, end, element, row_end);
                if (run.element == element) {
                    std::fprintf(stderr, "walk_time: row %ld, element %ld is not a plain decimal\n", i + 1,
                                 static_cast<long>(element - row.data()) + 1);
                    return 1;
                }
                p = run.p;
                element = run.element;
            }
            // A use of every row, so that no pass can be left out.
            sum += row[static_cast<std::size_t>(n - 1)];
        }
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
    round_spread spread = spread_per_element(times, static_cast<double>(n) * static_cast<double>(n));
    std::printf("walks %.2f ns per element (quartiles %.2f to %.2f; sum of last elements %g)\n", spread.median,
                spread.first_quartile, spread.third_quartile, sum);
    return 0;
}
