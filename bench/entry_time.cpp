// The program's own work in the entry and the echo, with no reading or
// writing by the kernel: the answers of a file are read from memory, and
// what the dialogue writes is dropped, round after round. It prints the
// median and the quartiles of the wall time of each phase in nanoseconds
// per element; on an idle core that is the user time, and the kernel's
// only share is the first touch of the matrix's pages, as in the program.
// rusage splits a run's time between user and kernel by sampling, a few
// milliseconds at a time, too coarse to compare two builds of one loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "timer_input.h"
#include "dialogue/matrix_entry.h"
#include "streams/text_streams.h"

namespace {

struct memory_source {
    const std::vector<char> *text;
    std::size_t offset;
};

long read_memory(void *source, char *buffer, std::size_t capacity)
{
    auto &s = *static_cast<memory_source *>(source);
    std::size_t count = std::min(capacity, s.text->size() - s.offset);
    std::memcpy(buffer, s.text->data() + s.offset, count);
    s.offset += count;
    return static_cast<long>(count);
}

int drop(void *, const char *, std::size_t)
{
    return 0;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print_phase(const char *name, const std::vector<double> &times, double elements)
{
    round_spread spread = spread_per_element(times, elements);
    std::printf("%s %.2f ns per element (quartiles %.2f to %.2f)\n", name, spread.median, spread.first_quartile,
                spread.third_quartile);
}

} // namespace

int main(int argc, char **argv)
{
    timer_arguments arguments;
    if (!take_timer_arguments(argc, argv, "entry_time", 11, arguments))
        return 2;
    std::vector<char> &text = arguments.text;
    int rounds = arguments.rounds;
    std::vector<double> entry, echo;
    double elements = 0;
    for (int round = 0; round < rounds; ++round) {
        memory_source source{&text, 0};
        text_streams io;
        open_text_streams(io, read_memory, &source, standard_input_capacity, drop, nullptr,
                          standard_output_capacity);
        auto start = std::chrono::steady_clock::now();
        entered_matrix entry_run = enter_matrix(io, dialogue_mode{});
        entry.push_back(seconds_since(start));
        if (!entry_run.failure.empty()) {
            std::fprintf(stderr, "entry_time: %s\n", entry_run.failure.c_str());
            return 1;
        }
        start = std::chrono::steady_clock::now();
        echo_matrix(io, entry_run.matrix);
        io.out.flush();
        echo.push_back(seconds_since(start));
        // The rows are not given back: the runs are few, and a round's
        // memory is the matrix, as in the program, which keeps it to its end.
        elements = static_cast<double>(entry_run.matrix.dimension) * entry_run.matrix.dimension;
    }
    print_phase("entry", entry, elements);
    print_phase("echo", echo, elements);
    return 0;
}
