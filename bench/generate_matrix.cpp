// Writes the answers for an n x n matrix, from a fixed seed: n, then n * n
// elements one a line, in the shape that one kind of program writes them.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

const char *const shapes[] = {"fixed", "integers", "e8", "e18", "shortest", "g6"};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: generate_matrix N [SEED [fixed|integers|e8|e18|shortest|g6]]\n");
        return 2;
    }
    long n = std::strtol(argv[1], nullptr, 10);
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    const char *shape = argc > 3 ? argv[3] : "fixed";
    int kind = -1;
    for (int k = 0; k < 6; ++k)
        if (std::strcmp(shape, shapes[k]) == 0)
            kind = k;
    if (kind < 0) {
        std::fprintf(stderr, "generate_matrix: no shape \"%s\"\n", shape);
        return 2;
    }
    std::uniform_real_distribution<double> hundreds(-1000, 1000);
    std::printf("%ld\n", n);
    for (long i = 0; i < n * n; ++i) {
        switch (kind) {
        case 0: {
            // -123.456: the fixed three decimals of a report or a spreadsheet.
            long whole = static_cast<long>(random() % 2000) - 1000;
            unsigned fraction = static_cast<unsigned>(random() % 1000);
            std::printf("%s%ld.%03u\n", whole < 0 ? "-" : "", whole < 0 ? -whole : whole, fraction);
            break;
        }
        case 1:
            std::printf("%ld\n", static_cast<long>(random() % 200000) - 100000);
            break;
        case 2:
            std::printf("%.8e\n", hundreds(random));
            break;
        case 3:
            // NumPy's savetxt.
            std::printf("%.18e\n", hundreds(random));
            break;
        case 4: {
            // Python's repr and JSON writers: the shortest text that reads back.
            char text[64];
            *std::to_chars(text, text + sizeof text - 1, hundreds(random)).ptr = '\0';
            std::puts(text);
            break;
        }
        default: {
            // awk and C's %g: magnitudes from 1e-6 to 1e8, so both notations.
            double scale = std::pow(10.0, static_cast<double>(random() % 15) - 6);
            std::printf("%.6g\n", hundreds(random) / 1000 * scale);
            break;
        }
        }
    }
    return std::fclose(stdout) == 0 ? 0 : 1;
}
