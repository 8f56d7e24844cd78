// What the dialogue costs with no number converted: reads the input in
// blocks of 64 KiB and writes the given count of bytes to standard output in
// blocks of the same size. No program that reads and writes as much can
// take less.
#include <cstdlib>
#include <vector>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    unsigned long long left = std::strtoull(argv[1], nullptr, 10);
    std::vector<char> block(1 << 16, 'x');
    while (read(0, block.data(), block.size()) > 0) {
    }
    while (left > 0) {
        std::size_t part = left < block.size() ? left : block.size();
        ssize_t count = write(1, block.data(), part);
        if (count <= 0)
            return 1;
        left -= static_cast<unsigned long long>(count);
    }
    return 0;
}
