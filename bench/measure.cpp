// Runs a program in a session of its own (so it has no terminal and waits for
// no key) with standard input from a file and standard output into a pipe,
// and prints its CPU seconds, wall seconds, peak resident bytes, and the
// length and a hash of all it wrote. Forked from this small process, the child's peak is its own
// and not that of a large parent; the hashing is this process's CPU time,
// not the child's.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Eight bytes a step, so that reading never holds the program back.
std::uint64_t hash_step(std::uint64_t hash, std::uint64_t word)
{
    hash = (hash ^ word) * 0x9e3779b97f4a7c15ULL;
    return hash ^ (hash >> 29);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: measure INPUT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    int output[2];
    if (pipe(output) != 0)
        return 2;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int in = open(argv[1], O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0 || dup2(output[1], 1) < 0)
            _exit(126);
        close(output[0]);
        close(output[1]);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    close(output[1]);
    std::vector<char> buffer(1 << 20);
    std::uint64_t hash = 0x84222325cbf29ce4ULL, total = 0;
    std::size_t held = 0;
    for (;;) {
        ssize_t count = read(output[0], buffer.data() + held, buffer.size() - held);
        if (count <= 0)
            break;
        held += static_cast<std::size_t>(count);
        total += static_cast<std::uint64_t>(count);
        std::size_t whole = held / 8 * 8;
        for (std::size_t i = 0; i < whole; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, buffer.data() + i, 8);
            hash = hash_step(hash, word);
        }
        std::memmove(buffer.data(), buffer.data() + whole, held - whole);
        held -= whole;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, buffer.data(), held);
    hash = hash_step(hash_step(hash, tail), total);

    int status;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 2;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%.6f %.6f %ld %llu %016llx\n", cpu, wall, usage.ru_maxrss * 1024L,
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(hash));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
