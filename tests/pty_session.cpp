/*
 * Runs a program on a pseudo-terminal and plays the user at its keyboard. start opens the terminal
 * pair and forks; from then on type writes keys to the master and read_some appends what comes
 * back to output. The waiting methods all poll through read_some, so the program's output is
 * drained while they wait. expect searches the screen text from seen onwards, and converse
 * alternates it with type. Once the program has been waited for, exited is set, and stop then
 * leaves its pid alone.
 */
#include "pty_session.h"

#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "line_ends.h"
#include "program_exec.h"

namespace {

using clock_type = std::chrono::steady_clock;

} // namespace

pty_session::~pty_session()
{
    stop();
}

bool pty_session::start(const pty_options &options)
{
    // Ends any earlier session first, since its pid and descriptors are about to be overwritten.
    stop();
    exited = false;
    status = 0;
    output.clear();
    seen = 0;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || tcgetattr(slave, &before) != 0)
        return false;
    if (options.rows) {
        struct winsize size {};
        size.ws_row = options.rows;
        size.ws_col = options.columns;
        ioctl(slave, TIOCSWINSZ, &size);
    }
    int answers[2] = {-1, -1};
    if (options.piped && pipe(answers) != 0)
        return false;
    program_exec program(options.command);
    program.address_space = options.address_space;
    pid = fork();
    if (pid == 0) {
        // A terminal can only become the controlling one of a session leader that has none yet, so
        // setsid must come before TIOCSCTTY.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        if (options.raw) {
            termios raw = before;
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
        }
        if (options.input_closed)
            close(0);
        else
            dup2(options.piped ? answers[0] : slave, 0);
        if (options.output_path.empty())
            dup2(slave, 1);
        else
            dup2(open(options.output_path.c_str(), O_WRONLY), 1);
        dup2(slave, 2);
        close(master);
        program.run();
    }
    if (pid < 0)
        return false;
    if (options.piped) {
        close(answers[0]);
        std::size_t size = std::strlen(options.piped);
        bool written = write(answers[1], options.piped, size) == static_cast<ssize_t>(size);
        close(answers[1]);
        return written;
    }
    return true;
}

void pty_session::stop()
{
    // A reaped pid may already belong to another process, so it must not be signalled again. A pid
    // of -1 would make kill reach every process it may signal.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        exited = true;
    }
    if (master >= 0)
        close(master);
    if (slave >= 0)
        close(slave);
    // With both at -1 a second stop closes nothing; start and the destructor rely on this.
    master = slave = -1;
}

bool pty_session::read_some(int wait_ms)
{
    struct pollfd ready {master, POLLIN, 0};
    // A timeout (0) and an error (-1) both count as nothing read.
    if (poll(&ready, 1, wait_ms) <= 0)
        return false;
    char buffer[4096];
    ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0)
        return false;
    output.append(buffer, static_cast<std::size_t>(count));
    return true;
}

bool pty_session::type(const std::string &text)
{
    return write(master, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool pty_session::still_running(int for_ms)
{
    auto end = clock_type::now() + std::chrono::milliseconds(for_ms);
    while (clock_type::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            return false;
        }
        // This read is also the loop's pause, of up to 20 ms, and keeps the program from blocking
        // on a full terminal buffer.
        read_some(20);
    }
    return true;
}

bool pty_session::wait_exit(int timeout_ms)
{
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (clock_type::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            // Output may still be waiting in the terminal after the exit, so it is read until 50
            // ms pass with none.
            while (read_some(50)) {
            }
            return true;
        }
        read_some(20);
    }
    return false;
}

std::string pty_session::screen() const
{
    return without_carriage_returns(output);
}

bool pty_session::expect(const std::string &text, int timeout_ms)
{
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // seen is an index into screen(), not into output. After "Name: " is found at 0, seen is
        // 6, so the same text must appear a second time to be found again.
        std::size_t at = screen().find(text, seen);
        if (at != std::string::npos) {
            seen = at + text.size();
            return true;
        }
        if (clock_type::now() > deadline)
            return false;
        read_some(100);
    }
}

void pty_session::converse(const std::vector<step> &steps, int timeout_ms)
{
    for (const step &s : steps) {
        // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
        // the failure itself.
        ASSERT_TRUE(expect(s.shown, timeout_ms)) << "never shown: " << s.shown << "; screen:\n" << screen();
        ASSERT_TRUE(type(s.typed));
    }
}
