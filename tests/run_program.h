#ifndef ROW_EXTREMES_TESTS_RUN_PROGRAM_H
#define ROW_EXTREMES_TESTS_RUN_PROGRAM_H

#include <string>
#include <vector>

struct program_options {
    // The program to run and its first arguments, searched in PATH; the
    // built program when empty.
    std::vector<std::string> command;
    std::string input;
    std::vector<std::string> arguments;
    // Where standard input comes from instead of a pipe.
    std::string input_path;
    // Where standard output goes instead of a pipe, such as /dev/full.
    std::string output_path;
    // Bytes of address space, 0 for no limit.
    unsigned long long address_space = 0;
    // Bytes a file may grow to, 0 for no limit; beyond it a write fails
    // (SIGXFSZ is ignored, as a caller may have it).
    unsigned long long file_size = 0;
    // Output read slowly, the program stopped and continued before each
    // read: its writes to the full pipe then take only part of their bytes.
    bool stop_while_writing = false;
    int timeout_ms = 20000;
};

struct program_run {
    std::string out;
    std::string err;
    int status = -1;
    int signal = 0;
    bool timed_out = false;
    // Peak resident memory, in KiB.
    long peak_memory_kib = 0;
    // What the pipe of standard output could hold at the end, where the
    // system tells; 0 otherwise.
    long output_pipe_size = 0;
};

// Runs the program in a session of its own, so it has no controlling
// terminal and cannot wait for a key, and kills it at the timeout.
program_run run_program(const program_options &options);

#endif
