#include <string>

#include "console.h"
#include "row_extremes.h"

namespace {

// A console window that closes at exit would take the message with it, so
// the pause comes on every path.
int end_run(console &io, const std::string &failure)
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
    wait_for_key();
    return status;
}

} // namespace

int main()
{
    console io;
    open_standard_console(io);

    matrix_entry entry = enter_matrix(io);
    if (!entry.failure.empty())
        return end_run(io, entry.failure);
    echo_matrix(io, entry.matrix);
    row_extremes extremes = find_row_extremes(entry.matrix);
    report_row_extremes(io, extremes);
    return end_run(io, {});
}
