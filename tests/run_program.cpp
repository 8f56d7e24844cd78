/*
 * Runs a program to its end or its deadline and returns its output, its errors, how it ended and
 * its peak memory. The child gets pipes or files as its standard streams; the parent serves all
 * its pipes from one poll loop, so that neither process can block for ever on a pipe the other is
 * not emptying. Only after that loop is the child waited for, and its exit status or signal
 * recorded. Sanitized builds also adjust the child's options and filter its errors.
 */
#include "run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "program_exec.h"

#ifdef ROW_EXTREMES_SANITIZED
namespace {

// AddressSanitizer warns of a request beyond its largest allocation even
// when told to return null, as the program's refusal needs it to.
std::string without_allocator_warnings(const std::string &err)
{
    std::string kept;
    std::size_t start = 0;
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        // end is one past the newline, or the end of the text for a last line without one, so
        // start always advances.
        end = end == std::string::npos ? err.size() : end + 1;
        std::string line = err.substr(start, end - start);
        if (line.find("WARNING: AddressSanitizer failed to allocate") == std::string::npos)
            kept += line;
        start = end;
    }
    return kept;
}

// The options of a sanitized run that is stopped and continued at each of
// its writes: the leak check at its end stops its threads through ptrace,
// and a stop that comes then can leave the check waiting for ever, the
// program spinning. Its leaks are left to the other runs to check.
std::string options_of_stopped_run()
{
    const char *options = std::getenv("ASAN_OPTIONS");
    std::string all = options ? options : "";
    // A colon is added only between options: "a=1" becomes "a=1:detect_leaks=0".
    return all + (all.empty() ? "" : ":") + "detect_leaks=0";
}

} // namespace
#endif

program_run run_program(const program_options &options)
{
    program_run run;
    int in[2], out[2], err[2];
    // dup2 clears close-on-exec on its copies, so the program keeps only descriptors 0 to 2.
    // Otherwise it would hold the writing end of its own input and never see that end. On failure
    // the result keeps its status of -1.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        return run;
    program_exec program(options.command, options.arguments);
    program.address_space = options.address_space;
    program.file_size = options.file_size;
#ifdef ROW_EXTREMES_SANITIZED
    std::string stopped_run_options = options_of_stopped_run();
#endif
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
#ifdef ROW_EXTREMES_SANITIZED
        if (options.stop_while_writing)
            setenv("ASAN_OPTIONS", stopped_run_options.c_str(), 1);
#endif
        if (options.input_path.empty())
            dup2(in[0], 0);
        else
            dup2(open(options.input_path.c_str(), O_RDONLY), 0);
        if (options.output_path.empty())
            dup2(out[1], 1);
        else
            dup2(open(options.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(err[1], 2);
        program.run();
    }
    // The parent must drop the child's ends: while it held a writing end of out or err, that pipe
    // would never report its end and the loop would run to the timeout.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Holds for the whole test process from here on: writing to a program that no longer reads
    // then fails with EPIPE and does not kill the tests.
    signal(SIGPIPE, SIG_IGN);
    // A write then takes only what fits, and the loop gets back to reading output.
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    std::size_t written = 0;
    int input_fd = in[1];
    if (options.input.empty()) {
        close(input_fd);
        input_fd = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // poll skips negative descriptors and leaves their revents 0, so closed streams need no
        // other handling. An interrupted poll also leaves the zeros set here.
        struct pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                                {err_open ? err[0] : -1, POLLIN, 0},
                                {input_fd, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            // A hang-up can come with data still in the pipe, so it is read until read returns 0.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            std::size_t size = sizeof buffer;
            if (options.stop_while_writing && i == 0) {
                kill(pid, SIGSTOP);
                kill(pid, SIGCONT);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                size = 4096;
            }
            ssize_t count = read(fds[i].fd, buffer, size);
            if (count > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(count));
            } else {
                (i == 0 ? out_open : err_open) = false;
            }
        }
        if (input_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t count = write(input_fd, options.input.data() + written, options.input.size() - written);
            if (count > 0)
                written += static_cast<std::size_t>(count);
            // A full pipe (EAGAIN) is tried again later; another error drops the unsent input.
            // Closing after the last byte is what tells the program its input has ended.
            if ((count < 0 && errno != EAGAIN) || written == options.input.size()) {
                close(input_fd);
                input_fd = -1;
            }
        }
    }
    if (input_fd >= 0)
        close(input_fd);
#ifdef F_GETPIPE_SZ
    run.output_pipe_size = fcntl(out[0], F_GETPIPE_SZ);
#endif
    close(out[0]);
    close(err[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 reports the memory of this child alone, where getrusage would give the largest of all
    // children waited for.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peak_memory_kib = usage.ru_maxrss;
#ifdef ROW_EXTREMES_SANITIZED
    run.err = without_allocator_warnings(run.err);
#endif
    // A program ended by a signal keeps status at -1.
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}
