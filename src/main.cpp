#include <string>

#include "terminal/key_wait.h"
#include "dialogue/matrix_entry.h"
#include "dialogue/report.h"
#include "analysis/row_analysis.h"
#include "streams/standard_streams.h"
#include "streams/text_streams.h"

namespace {

// A console window that closes at exit would take the message with it, so
// the pause comes on every path.
int end_run(text_streams &io, const std::string &failure)
{
    flush_output(io.out);
    int status = 0;
    if (!failure.empty()) {
        report_failure(io, failure);
        status = 1;
    } else if (io.out.error) {
        report_failure(io, write_failure(io.out));
        status = 1;
    }
    // Output into a pipe is not on the console, and a pager reading it takes its keys here too.
    if (!standard_output_is_pipe())
        wait_for_key();
    return status;
}

} // namespace

int main()
{
    text_streams io;
    open_standard_streams(io);
    // Typed answers are asked again when wrong; piped ones end the run at
    // the first wrong one: nobody is there to type a correction, and a
    // script must see the failure.
    io.in.typed = standard_input_is_terminal();

    matrix_entry entry = enter_matrix(io);
    if (!entry.failure.empty())
        return end_run(io, entry.failure);
    echo_matrix(io, entry.matrix);
    row_extremes extremes = find_row_extremes(entry.matrix);
    report_row_extremes(io, extremes);
    return end_run(io, {});
}
