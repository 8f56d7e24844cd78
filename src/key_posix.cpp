#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "row_extremes.h"

namespace {

// A signal handler can only reach the terminal through static state.
int terminal = -1;
struct termios saved_settings;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction saved_actions[sizeof ending_signals / sizeof ending_signals[0]];

extern "C" void restore_and_end(int signal_number)
{
    tcsetattr(terminal, TCSANOW, &saved_settings);
    // SA_RESETHAND put the default back; the signal stays blocked until the
    // handler returns, and then ends the process as it would have.
    raise(signal_number);
}

void catch_ending_signals()
{
    struct sigaction action {};
    action.sa_handler = restore_and_end;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : ending_signals)
        sigaddset(&action.sa_mask, s);
    for (std::size_t i = 0; i < sizeof ending_signals / sizeof ending_signals[0]; ++i) {
        sigaction(ending_signals[i], nullptr, &saved_actions[i]);
        // Whoever started us asked for this one to be ignored (nohup).
        if (saved_actions[i].sa_handler != SIG_IGN)
            sigaction(ending_signals[i], &action, nullptr);
    }
}

void release_ending_signals()
{
    for (std::size_t i = 0; i < sizeof ending_signals / sizeof ending_signals[0]; ++i)
        sigaction(ending_signals[i], &saved_actions[i], nullptr);
}

// false at the end of the terminal or on an error, so the wait cannot spin.
bool read_byte(int fd)
{
    for (;;) {
        char byte;
        ssize_t count = read(fd, &byte, 1);
        if (count == 1)
            return true;
        if (count < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// An arrow, a function key or a UTF-8 character arrives as several bytes
// in one burst: take what follows the first byte closely, so none of it
// reaches the shell afterwards.
void take_rest_of_key(int fd)
{
    char rest[64];
    for (int bursts = 0; bursts < 16; ++bursts) {
        struct pollfd ready {fd, POLLIN, 0};
        int count = poll(&ready, 1, 50);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || !(ready.revents & POLLIN))
            return;
        if (read(fd, rest, sizeof rest) <= 0)
            return;
    }
}

} // namespace

void wait_for_key()
{
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    // In the background a terminal read would stop the process instead.
    if (tcgetpgrp(fd) != getpgrp() || tcgetattr(fd, &saved_settings) != 0) {
        close(fd);
        return;
    }
    terminal = fd;
    catch_ending_signals();

    struct termios raw = saved_settings;
    // ISIG off: Ctrl-C is a key like any other here, as on the Windows console.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) == 0) {
        if (read_byte(fd))
            take_rest_of_key(fd);
        tcsetattr(fd, TCSAFLUSH, &saved_settings);
    }

    release_ending_signals();
    terminal = -1;
    close(fd);
}
