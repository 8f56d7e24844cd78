#ifndef ROW_EXTREMES_TESTS_PROGRAM_EXEC_H
#define ROW_EXTREMES_TESTS_PROGRAM_EXEC_H

#include <string>
#include <vector>

// How a test starts a program in a child it has forked: the command line
// made before the fork (a child of a threaded process may not allocate), and
// the limits set in the child.
class program_exec {
public:
    // The program and its arguments, searched in PATH; the built program
    // (under its emulator, in a cross build) when command is empty.
    explicit program_exec(const std::vector<std::string> &command = {},
                          const std::vector<std::string> &arguments = {});
    program_exec(const program_exec &) = delete;
    program_exec &operator=(const program_exec &) = delete;

    // Bytes of address space, 0 for no limit.
    unsigned long long address_space = 0;
    // Bytes a file may grow to, 0 for no limit; beyond it a write fails
    // (SIGXFSZ is ignored, as a caller may have it).
    unsigned long long file_size = 0;

    // In the child: sets the limits and runs the program; never returns.
    [[noreturn]] void run() const;

private:
    std::vector<std::string> words_;
    std::vector<char *> argv_;
};

#endif
