#ifndef ROW_EXTREMES_RUN_PHASES_H
#define ROW_EXTREMES_RUN_PHASES_H

#include <string>

#include "analysis/row_analysis.h"
#include "dialogue/matrix_entry.h"
#include "dialogue/messages.h"
#include "matrix.h"
#include "streams/text_streams.h"

enum class run_phase { entry, echo, sums, report };

// The phases of a run, in their order, each to its end before the next
// begins; after each one, passed(phase) is called: for the program it does
// nothing, for the benchmark's timer it reads the clock. Returns the reason
// the entry ended the run, or nothing once the report is written.
template <typename Passed>
std::string run_phases(text_streams &io, const dialogue_mode &mode, Passed passed)
{
    entered_matrix entry = enter_matrix(io, mode);
    passed(run_phase::entry);
    if (!entry.failure.empty())
        return entry.failure;
    echo_matrix(io, entry.matrix);
    passed(run_phase::echo);
    row_extremes extremes = find_row_extremes(entry.matrix);
    passed(run_phase::sums);
    report_row_extremes(io, extremes);
    passed(run_phase::report);
    return {};
}

#endif
