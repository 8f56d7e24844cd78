// The program's own work in the entry and the echo, with no reading or
// writing by the kernel: the answers of a file are read from memory, and
// what the dialogue writes is dropped, round after round. It prints the
// median and the quartiles of the wall time of each phase in nanoseconds
// per element; on an idle core that is the user time, and the kernel's
// only share is the first touch of the matrix's pages, as in the program,
// or, with give-back, only the first round's.
// rusage splits a run's time between user and kernel by sampling, a few
// milliseconds at a time, too coarse to compare two builds of one loop.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    if (!take_timer_arguments(argc, argv, "entry_time", 11, arguments, "give-back"))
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
        elements = static_cast<double>(entry_run.matrix.dimension) * entry_run.matrix.dimension;
        // As in the program, which keeps its matrix to its end, each round
        // takes new memory, and on a machine whose host clears pages at
        // their first touch that moves a round by more than a change of a
        // walk does. Given back, the matrix's memory is the next round's,
        // its pages already touched: the entry's own work alone.
        if (arguments.option) {
            for (std::int32_t i = 0; i < entry_run.matrix.dimension; ++i)
                std::free(entry_run.matrix.rows[i]);
            std::free(entry_run.matrix.rows);
        }
    }
    print_phase("entry", entry, elements);
    print_phase("echo", echo, elements);
    return 0;
}
