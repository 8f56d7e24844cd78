/*
 * Moves bytes between the caller's buffer and descriptors 0 and 1; a failed read returns errno
 * negated, a failed write returns it as is.
 */
#include <cerrno>

#include <unistd.h>

#include "console.h"

long read_standard_input(void *, char *buffer, std::size_t capacity)
{
    for (;;) {
        ssize_t count = read(STDIN_FILENO, buffer, capacity);
        if (count >= 0)
            return static_cast<long>(count);
        if (errno != EINTR)
            return -static_cast<long>(errno);
    }
}

int write_standard_output(void *, const char *data, std::size_t size)
{
    while (size > 0) {
        ssize_t count = write(STDOUT_FILENO, data, size);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write may take only part: of 100 bytes with 60 taken, 40 remain.
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return 0;
}
