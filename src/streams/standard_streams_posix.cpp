/*
 * Reads and writes the process's own descriptors and asks the system what they are connected to.
 * The writers share one loop, which ends once the data is taken or a write fails for a reason
 * other than an interruption. The queries answer false when the system cannot tell.
 */
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "streams/standard_streams.h"

namespace {

int write_all(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        ssize_t count = write(fd, data, size);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A short write is no error: the loop goes on with the rest.
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return 0;
}

} // namespace

long read_standard_input(void *, char *buffer, std::size_t capacity)
{
    for (;;) {
        ssize_t count = read(STDIN_FILENO, buffer, capacity);
        if (count >= 0)
            return static_cast<long>(count);
        // Negated, an error cannot be mistaken for a byte count or for the 0 that marks the end.
        if (errno != EINTR)
            return -static_cast<long>(errno);
    }
}

int write_standard_output(void *, const char *data, std::size_t size)
{
    return write_all(STDOUT_FILENO, data, size);
}

int write_standard_error(void *, const char *data, std::size_t size)
{
    return write_all(STDERR_FILENO, data, size);
}

bool standard_input_is_terminal()
{
    return isatty(STDIN_FILENO) == 1;
}

bool standard_output_is_terminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

bool standard_input_is_file()
{
    struct stat status;
    // Block devices count as files too: their reads wait for no one's answer.
    return fstat(STDIN_FILENO, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

bool standard_output_is_pipe()
{
    struct stat status;
    return fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode);
}

void enlarge_output_pipe([[maybe_unused]] std::size_t size)
{
    if (!standard_output_is_pipe())
        return;
    // Linux alone can resize a pipe; it refuses beyond the system's limit
    // for a user, and the pipe stays as it was.
#ifdef F_SETPIPE_SZ
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(size));
#endif
}
