// What the dialogue costs with no number converted: reads the input in the
// program's blocks and writes the given count of bytes to standard output
// in the program's blocks, through a pipe enlarged as the program enlarges
// it. No program that reads and writes as much can take less, and the
// program's distance to it is what its own work costs.
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

#include "streams/standard_streams.h"
#include "streams/text_streams.h"

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    unsigned long long left = std::strtoull(argv[1], nullptr, 10);
    enlarge_output_pipe(standard_output_capacity);
    std::unique_ptr<char[]> in(new char[standard_input_capacity]);
    while (read(0, in.get(), standard_input_capacity) > 0) {
    }
    std::unique_ptr<char[]> out(new char[standard_output_capacity]);
    std::memset(out.get(), 'x', standard_output_capacity);
    while (left > 0) {
        std::size_t part = left < standard_output_capacity ? left : standard_output_capacity;
        ssize_t count = write(1, out.get(), part);
        if (count <= 0)
            return 1;
        left -= static_cast<unsigned long long>(count);
    }
    return 0;
}
