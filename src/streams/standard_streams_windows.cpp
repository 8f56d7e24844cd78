#include <cerrno>
#include <climits>

#include <io.h>
#include <windows.h>

#include "streams/standard_streams.h"

namespace {

int write_all(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        unsigned part = size > INT_MAX / 2 ? INT_MAX / 2 : static_cast<unsigned>(size);
        int count = _write(fd, data, part);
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

} // namespace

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
    return write_all(1, data, size);
}

int write_standard_error(void *, const char *data, std::size_t size)
{
    return write_all(2, data, size);
}

bool standard_input_is_terminal()
{
    // _isatty also holds for NUL and other character devices; only the
    // console has someone typing at it.
    DWORD mode;
    return _isatty(0) && GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(0)), &mode);
}

bool standard_output_is_terminal()
{
    DWORD mode;
    return _isatty(1) && GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(1)), &mode);
}

bool standard_input_is_file()
{
    return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK;
}

bool standard_output_is_pipe()
{
    return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_PIPE;
}

void enlarge_output_pipe(std::size_t)
{
}
