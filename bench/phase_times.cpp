// The program's run, phase by phase, as main runs it on piped answers, with
// the CPU time of each phase: user time (the program's own work) and system
// time (the kernel copying what the phase reads and writes). It writes what
// the program writes, so a caller can check that, and then one line on
// standard error: the user and system microseconds of entry, echo, sums and
// report.
#include <cstdio>
#include <string>

#include <sys/resource.h>

#include "run_phases.h"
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
    int marked = 0;
    marks[marked++] = now();
    std::string failure = run_phases(io, dialogue_mode{}, [&](run_phase phase) {
        // The report's time includes handing the last bytes to the pipe.
        if (phase == run_phase::report)
            io.out.flush();
        marks[marked++] = now();
    });
    if (!failure.empty()) {
        std::fprintf(stderr, "phase_times: %s\n", failure.c_str());
        return 1;
    }
    for (int phase = 0; phase < 4; ++phase)
        std::fprintf(stderr, "%s%lld %lld", phase ? " " : "", marks[phase + 1].user - marks[phase].user,
                     marks[phase + 1].system - marks[phase].system);
    std::fprintf(stderr, "\n");
    return io.out.error() ? 1 : 0;
}
