// Writes the answers for an n x n matrix: n, then n * n elements of up to
// three integer and three fraction digits, one a line, from a fixed seed.
#include <cstdio>
#include <cstdlib>
#include <random>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: generate_matrix N [SEED]\n");
        return 2;
    }
    long n = std::strtol(argv[1], nullptr, 10);
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    std::printf("%ld\n", n);
    for (long i = 0; i < n * n; ++i) {
        long whole = static_cast<long>(random() % 2000) - 1000;
        unsigned fraction = static_cast<unsigned>(random() % 1000);
        std::printf("%s%ld.%03u\n", whole < 0 ? "-" : "", whole < 0 ? -whole : whole, fraction);
    }
    return std::fclose(stdout) == 0 ? 0 : 1;
}
