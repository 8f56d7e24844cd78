#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "piped_cases.h"
#include "program_exec.h"
#include "run_program.h"

namespace {

program_run run_piped(const std::string &input, std::vector<std::string> arguments = {})
{
    program_options options;
    options.input = input;
    options.arguments = std::move(arguments);
    return run_program(options);
}

class piped : public ::testing::TestWithParam<piped_case> {};

TEST_P(piped, writes_exactly_the_expected_text_and_status)
{
    const piped_case &c = GetParam();
    program_run run = run_piped(c.input);
    ASSERT_FALSE(run.timed_out) << "input: " << c.input;
    EXPECT_EQ(run.status, c.status) << "input: " << c.input;
    EXPECT_EQ(run.out, c.out) << "input: " << c.input;
    EXPECT_EQ(run.err, c.err) << "input: " << c.input;
}

INSTANTIATE_TEST_SUITE_P(program, piped, ::testing::ValuesIn(piped_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(program, command_line_arguments_change_nothing)
{
    program_run plain = run_piped("2 1 2 3 4");
    program_run with_arguments = run_piped("2 1 2 3 4", {"--help", "-x", "5"});
    EXPECT_EQ(with_arguments.status, 0);
    EXPECT_EQ(with_arguments.out, plain.out);
    EXPECT_EQ(with_arguments.err, "");
}

TEST(program, matrix_too_large_for_memory_is_refused_before_any_prompt)
{
#ifdef ROW_EXTREMES_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
#endif
    program_options options;
    options.input = "20000\n1 2 3\n";
    options.address_space = 512ULL << 20;
    program_run run = run_program(options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Razmernost matricy ");
    EXPECT_EQ(run.err, "row_extremes: dimension 20000: not enough memory for the matrix\n");
}

// Refused from one trial request of the whole size, before any row is
// taken: no memory fills up on the way to the refusal.
TEST(program, matrix_beyond_the_machine_is_refused_at_once)
{
    struct sysinfo info {};
    ASSERT_EQ(sysinfo(&info), 0);
    double twice_memory = 2.0 * (static_cast<double>(info.totalram) + static_cast<double>(info.totalswap)) *
                          info.mem_unit;
    std::string beyond = std::to_string(static_cast<long long>(std::sqrt(twice_memory / sizeof(float))) + 1);
    for (const std::string &dimension : {beyond, std::string("1000000"), std::string("4749848")}) {
        program_options options;
        options.input = dimension + "\n1 2 3\n";
        program_run run = run_program(options);
        ASSERT_FALSE(run.timed_out) << "dimension " << dimension;
        EXPECT_EQ(run.status, 1) << "dimension " << dimension;
        EXPECT_EQ(run.out, "Razmernost matricy ");
        EXPECT_EQ(run.err, "row_extremes: dimension " + dimension + ": not enough memory for the matrix\n");
        EXPECT_LT(run.peak_memory_kib, 100 * 1024) << "dimension " << dimension;
    }
}

TEST(program, write_error_on_standard_output_is_status_1)
{
    for (const char *input : {"2 1 2 3 4", "1 5"}) {
        program_options options;
        options.input = input;
        options.output_path = "/dev/full";
        program_run run = run_program(options);
        ASSERT_FALSE(run.timed_out) << "input: " << input;
        EXPECT_EQ(run.status, 1) << "input: " << input;
        EXPECT_EQ(run.err.rfind("row_extremes: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("cannot write standard output: No space left on device\n"), std::string::npos)
            << "input: " << input << ", stderr: " << run.err;
    }
}

// Prompts for n x n elements, one a line, with values of many lengths.
std::string matrix_answers(int n)
{
    std::string input = std::to_string(n) + "\n";
    for (int i = 0; i < n * n; ++i)
        input += std::to_string((i * 7919) % 200003 - 100000) + "." + std::to_string(i % 10) + "\n";
    return input;
}

// A write to a full pipe that a stop interrupts returns what it took so far;
// the rest must follow, once and in order.
TEST(program, writes_cut_short_lose_and_repeat_nothing)
{
    program_options plain;
    // More than the program's pipe of 1 MiB holds, few enough reads for a
    // slow build.
    plain.input = matrix_answers(300);
    program_run expected = run_program(plain);
    ASSERT_EQ(expected.status, 0);
    program_options stopped = plain;
    stopped.stop_while_writing = true;
    stopped.timeout_ms = 120000;
    program_run run = run_program(stopped);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out.size(), expected.out.size());
    EXPECT_TRUE(run.out == expected.out);
}

// A pipe as standard output is made to hold a whole output buffer, where
// the system allows it: root, or a limit of a user's pipe that high.
TEST(program, output_pipe_is_enlarged_where_allowed)
{
    long limit = 0;
    std::ifstream("/proc/sys/fs/pipe-max-size") >> limit;
    if (limit < (1 << 20) && geteuid() != 0)
        GTEST_SKIP() << "pipes of 1 MiB are not allowed here";
    program_run run = run_piped("1 5\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_GE(run.output_pipe_size, 1 << 20);
}

// The prompts get through, the echo does not: only the last flush fails.
TEST(program, write_error_at_the_last_flush_is_status_1)
{
    std::string path = ::testing::TempDir() + "row_extremes_file_size_limit";
    const std::string written = "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=Ishodnaja";
    program_options options;
    options.input = "2 1 2 3 4\n";
    options.output_path = path;
    options.file_size = written.size();
    program_run run = run_program(options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "row_extremes: cannot write standard output: File too large\n");
    std::ifstream file(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, written);
    std::remove(path.c_str());
}

// The reader of the output gone before the first write, as in
// `row_extremes | (exec 0<&-; sleep 1)`.
struct closed_pipe_case {
    const char *name;
    // What the caller left SIGPIPE at, which the program keeps.
    void (*sigpipe)(int);
    int status;
    int signal;
    const char *err;
};

void PrintTo(const closed_pipe_case &c, std::ostream *os)
{
    *os << c.name;
}

class closed_output_pipe : public ::testing::TestWithParam<closed_pipe_case> {};

using clock_type = std::chrono::steady_clock;

// Appends what comes from fd to text until it holds size bytes or more, fd
// ends, or the deadline passes.
void read_into(int fd, std::string &text, std::size_t size, clock_type::time_point deadline)
{
    while (text.size() < size && clock_type::now() < deadline) {
        struct pollfd ready {fd, POLLIN, 0};
        int readable = poll(&ready, 1, 100);
        if (readable < 0)
            return;
        if (readable == 0)
            continue;
        char buffer[256];
        ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            return;
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

// The child's status once it has ended; false, and the child killed, where
// it still runs at the deadline.
bool wait_for_end(pid_t pid, int &status, clock_type::time_point deadline)
{
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (clock_type::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        poll(nullptr, 0, 10);
    }
    return true;
}

TEST_P(closed_output_pipe, ends_the_run_as_a_filter_does)
{
    const closed_pipe_case &c = GetParam();
    int in[2], out[2], err[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    close(out[0]);
    const std::string answers = "2 1 2 3 4";
    ASSERT_EQ(write(in[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    program_exec program;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        signal(SIGPIPE, c.sigpipe);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        program.run();
    }
    ASSERT_GT(pid, 0);
    close(in[0]);
    close(in[1]);
    close(out[1]);
    close(err[1]);
    std::string message;
    auto deadline = clock_type::now() + std::chrono::seconds(20);
    read_into(err[0], message, std::string::npos, deadline);
    close(err[0]);
    int status = 0;
    if (!wait_for_end(pid, status, deadline))
        FAIL() << "still running after 20 s";
    if (c.signal) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.status);
    }
    EXPECT_EQ(message, c.err);
}

const closed_pipe_case closed_pipe_cases[] = {
    {"sigpipe_by_default_ends_it_quietly", SIG_DFL, 0, SIGPIPE, ""},
    {"sigpipe_ignored_makes_it_a_write_error", SIG_IGN, 1, 0,
     "row_extremes: cannot write standard output: Broken pipe\n"},
};

INSTANTIATE_TEST_SUITE_P(program, closed_output_pipe, ::testing::ValuesIn(closed_pipe_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Answers through a pipe may be slow to come, as from a program that makes
// them or from someone typing into one: each prompt is out before the read
// that waits for its answer. (Reads from a file, which wait for no one, need
// no write before them.)
TEST(program, piped_answers_see_each_prompt_before_the_read_that_waits)
{
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    program_exec program;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(in[0], 0);
        dup2(out[1], 1);
        program.run();
    }
    ASSERT_GT(pid, 0);
    close(in[0]);
    close(out[1]);
    auto deadline = clock_type::now() + std::chrono::seconds(20);
    std::string seen;
    // The output once it is as long as the text given, or it ends.
    auto read_until = [&](const std::string &text) {
        read_into(out[0], seen, text.size(), deadline);
        return seen;
    };
    auto give = [&](const std::string &answers) {
        return write(in[1], answers.data(), answers.size()) == static_cast<ssize_t>(answers.size());
    };
    ASSERT_TRUE(give("2\n"));
    EXPECT_EQ(read_until("Razmernost matricy A(1,1)="), "Razmernost matricy A(1,1)=");
    ASSERT_TRUE(give("1 2\n"));
    EXPECT_EQ(read_until("Razmernost matricy A(1,1)=A(1,2)=A(2,1)="), "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=");
    ASSERT_TRUE(give("3 4\n"));
    close(in[1]);
    const std::string whole = "Razmernost matricy A(1,1)=A(1,2)=A(2,1)=A(2,2)=Ishodnaja matrica\n"
                              "   1.0    2.0 \n   3.0    4.0 \n"
                              "Nomer stroki c maksmalnoj summoj 2, summa 7.0\n"
                              "Nomer stroki c minimalnoj summoj 1, summa 3.0\n";
    EXPECT_EQ(read_until(whole), whole);
    close(out[0]);
    int status = 0;
    if (!wait_for_end(pid, status, deadline))
        FAIL() << "still running after 20 s";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(program, read_error_on_standard_input_is_status_1)
{
    program_options options;
    options.input_path = "/";
    program_run run = run_program(options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Razmernost matricy ");
    EXPECT_EQ(run.err, "row_extremes: dimension: cannot read standard input: Is a directory\n");
}

} // namespace
