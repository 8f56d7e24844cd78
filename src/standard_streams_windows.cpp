#include <cerrno>
#include <climits>

#include <io.h>

#include "console.h"

// The descriptors stay in text mode, so the runtime writes each line break
// as CR LF and reads CR LF as a line break.
long read_standard_input(void *, char *buffer, std::size_t capacity)
{
    unsigned part = capacity > INT_MAX ? INT_MAX : static_cast<unsigned>(capacity);
    int count = _read(0, buffer, part);
    return count >= 0 ? count : -static_cast<long>(errno);
}

int write_standard_output(void *, const char *data, std::size_t size)
{
    while (size > 0) {
        unsigned part = size > INT_MAX / 2 ? INT_MAX / 2 : static_cast<unsigned>(size);
        int count = _write(1, data, part);
        if (count < 0)
            return errno;
        // A text-mode write reports the bytes it took from data.
        if (count == 0)
            return ENOSPC;
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return 0;
}
