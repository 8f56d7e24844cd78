// The program's run, phase by phase, as main runs it on piped answers, with
// the CPU time of each phase: user time (the program's own work) and system
// time (the kernel copying what the phase reads and writes). It writes what
// the program writes, so a caller can check that, and then one line on
// standard error: the dimension, and the user and system microseconds of
// entry, echo, sums and report.
#include <cstdio>

#include <sys/resource.h>

#include "dialogue/matrix_entry.h"
#include "dialogue/report.h"
#include "analysis/row_analysis.h"
#include "streams/text_streams.h"

namespace {

struct cpu_times {
    long long user;
    long long system;
};

cpu_times now()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_utime.tv_sec * 1000000LL + usage.ru_utime.tv_usec,
            usage.ru_stime.tv_sec * 1000000LL + usage.ru_stime.tv_usec};
}

} // namespace

int main()
{
    text_streams io;
    open_standard_streams(io);
    cpu_times marks[5];
    marks[0] = now();
    matrix_entry entry = enter_matrix(io);
    if (!entry.failure.empty()) {
        std::fprintf(stderr, "phase_times: %s\n", entry.failure.c_str());
        return 1;
    }
    marks[1] = now();
    echo_matrix(io, entry.matrix);
    marks[2] = now();
    row_extremes extremes = find_row_extremes(entry.matrix);
    marks[3] = now();
    report_row_extremes(io, extremes);
    flush_output(io.out);
    marks[4] = now();
    std::fprintf(stderr, "%d", entry.matrix.dimension);
    for (int phase = 0; phase < 4; ++phase)
        std::fprintf(stderr, " %lld %lld", marks[phase + 1].user - marks[phase].user,
                     marks[phase + 1].system - marks[phase].system);
    std::fprintf(stderr, "\n");
    return io.out.error ? 1 : 0;
}
