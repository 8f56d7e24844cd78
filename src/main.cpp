#include <string>

#include "dialogue/messages.h"
#include "run_phases.h"
#include "streams/standard_streams.h"
#include "streams/text_streams.h"
#include "terminal/key_wait.h"

namespace {

// A console window that closes at exit would take the message with it, so
// the pause comes on every path, unless the output goes into a pipe: then
// the result is not on the console, and a pager there reads the same keys.
int end_run(text_streams &io, const dialogue_mode &mode, const std::string &failure)
{
    io.out.flush();
    int status = 0;
    if (!failure.empty()) {
        report_failure(io, mode, failure);
        status = 1;
    } else if (io.out.error()) {
        report_failure(io, mode, write_failure(io.out));
        status = 1;
    }
    if (!standard_output_is_pipe())
        wait_for_key();
    return status;
}

} // namespace

int main()
{
    text_streams io;
    open_standard_streams(io);
    dialogue_mode mode;
    // Typed answers are asked again when wrong; piped ones end the run at
    // the first wrong one: nobody is there to type a correction, and a
    // script must see the failure.
    mode.typed = standard_input_is_terminal();
    mode.output_at_terminal = standard_output_is_terminal();

    std::string failure = run_phases(io, mode, [](run_phase) {});
    return end_run(io, mode, failure);
}
