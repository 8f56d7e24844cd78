#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/key_wait.h"

namespace {

// A signal handler can only reach the terminal through static state.
int terminal = -1;
struct termios saved_settings;
struct termios key_settings;
// Whether key_settings are in force, so a handler never sets the terminal
// from the background, where that would stop the process or spoil the
// settings of the job in front.
volatile sig_atomic_t key_settings_on = 0;

// Every signal whose default action ends the process, but SIGKILL.
constexpr int ending_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
    SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
constexpr int stopping_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The real-time signals end the process too; their count is known only at
// run time.
constexpr int most_signals = 128;
int caught[most_signals];
struct sigaction saved_actions[most_signals];
int caught_count = 0;
struct sigaction stop_action;
sigset_t handled_signals;

// On before the change, so a signal that comes while it is made restores.
bool set_key_settings()
{
    key_settings_on = 1;
    if (tcsetattr(terminal, TCSANOW, &key_settings) == 0)
        return true;
    key_settings_on = 0;
    return false;
}

void restore_settings()
{
    if (key_settings_on) {
        tcsetattr(terminal, TCSANOW, &saved_settings);
        key_settings_on = 0;
    }
}

void make_key_settings()
{
    key_settings = saved_settings;
    // ISIG off: Ctrl-C is a key like any other here, as on the Windows console.
    key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    key_settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
    key_settings.c_cc[VMIN] = 1;
    key_settings.c_cc[VTIME] = 0;
}

extern "C" void restore_and_end(int signal_number)
{
    restore_settings();
    // SA_RESETHAND put the default back; the signal stays blocked until the
    // handler returns, and then ends the process as it would have.
    raise(signal_number);
}

// The shell that takes the terminal back must find it as it was; once the
// job is continued in front, the pause goes on with its own settings.
extern "C" void restore_and_stop(int signal_number)
{
    int saved_errno = errno;
    restore_settings();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal_number, &stop, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    sigaction(signal_number, &stop_action, nullptr);
    if (tcgetpgrp(terminal) == getpgrp() && tcgetattr(terminal, &saved_settings) == 0) {
        make_key_settings();
        set_key_settings();
    }
    errno = saved_errno;
}

void catch_signal(int signal_number, const struct sigaction &action)
{
    if (caught_count == most_signals)
        return;
    struct sigaction &saved = saved_actions[caught_count];
    if (sigaction(signal_number, nullptr, &saved) != 0)
        return;
    // Whoever started us asked for this one to be ignored (nohup).
    if (saved.sa_handler == SIG_IGN)
        return;
    if (sigaction(signal_number, &action, nullptr) == 0)
        caught[caught_count++] = signal_number;
}

void catch_signals()
{
    sigemptyset(&handled_signals);
    for (int s : ending_signals)
        sigaddset(&handled_signals, s);
    for (int s : stopping_signals)
        sigaddset(&handled_signals, s);
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        sigaddset(&handled_signals, s);
#endif
    // Each handler runs with all the others held off.
    struct sigaction end_action {};
    end_action.sa_handler = restore_and_end;
    end_action.sa_flags = SA_RESETHAND;
    end_action.sa_mask = handled_signals;
    stop_action = {};
    stop_action.sa_handler = restore_and_stop;
    stop_action.sa_mask = handled_signals;

    caught_count = 0;
    for (int s : ending_signals)
        catch_signal(s, end_action);
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        catch_signal(s, end_action);
#endif
    for (int s : stopping_signals)
        catch_signal(s, stop_action);
}

void release_signals()
{
    for (int i = 0; i < caught_count; ++i)
        sigaction(caught[i], &saved_actions[i], nullptr);
    caught_count = 0;
}

// false at the end of the terminal or on an error, so the wait cannot spin.
bool read_byte(int fd, unsigned char &byte)
{
    for (;;) {
        ssize_t count = read(fd, &byte, 1);
        if (count == 1)
            return true;
        if (count < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// How far the bytes read so far have got in a key: whole, or inside an
// escape sequence or a UTF-8 character whose rest has yet to come.
struct key_sequence {
    enum { whole, after_escape, control_sequence, one_more, utf8_character } stage = whole;
    int continuation_bytes = 0;
};

void start_key(key_sequence &key, unsigned char byte)
{
    key.stage = key_sequence::whole;
    if (byte == 0x1b) {
        key.stage = key_sequence::after_escape;
    } else if (byte >= 0xc2 && byte <= 0xf4) {
        key.stage = key_sequence::utf8_character;
        key.continuation_bytes = byte < 0xe0 ? 1 : byte < 0xf0 ? 2 : 3;
    }
}

void add_to_key(key_sequence &key, unsigned char byte)
{
    switch (key.stage) {
    case key_sequence::after_escape:
        // ESC [ opens a control sequence, ESC O (a keypad or F1 to F4) takes
        // one byte more, and ESC with any other key is Alt and that key.
        if (byte == '[')
            key.stage = key_sequence::control_sequence;
        else if (byte == 'O')
            key.stage = key_sequence::one_more;
        else if (byte != 0x1b)
            key.stage = key_sequence::whole;
        return;
    case key_sequence::control_sequence:
        // Parameters and intermediates until the final byte, 0x40 to 0x7e;
        // any other byte breaks the sequence off and starts a key of its own.
        if (byte >= 0x20 && byte <= 0x3f)
            return;
        if (byte >= 0x40 && byte <= 0x7e) {
            key.stage = key_sequence::whole;
            return;
        }
        break;
    case key_sequence::one_more:
        key.stage = key_sequence::whole;
        return;
    case key_sequence::utf8_character:
        if ((byte & 0xc0) == 0x80) {
            if (--key.continuation_bytes == 0)
                key.stage = key_sequence::whole;
            return;
        }
        break;
    case key_sequence::whole:
        break;
    }
    start_key(key, byte);
}

// An arrow, a function key or a UTF-8 character arrives as several bytes,
// in one burst or, over a slow link, in several: take what follows the
// first byte closely, so none of it reaches the shell afterwards. The rest
// of a key begun is awaited as long as line editors do (readline: 500 ms);
// after a whole key only a short while, so the pause ends at once.
void take_rest_of_key(int fd, unsigned char first)
{
    key_sequence key;
    start_key(key, first);
    unsigned char rest[64];
    for (int bursts = 0; bursts < 16; ++bursts) {
        struct pollfd ready {fd, POLLIN, 0};
        int count = poll(&ready, 1, key.stage == key_sequence::whole ? 50 : 500);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || !(ready.revents & POLLIN))
            return;
        ssize_t taken = read(fd, rest, sizeof rest);
        if (taken <= 0)
            return;
        for (ssize_t i = 0; i < taken; ++i)
            add_to_key(key, rest[i]);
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
    make_key_settings();
    catch_signals();

    unsigned char key;
    if (set_key_settings() && read_byte(fd, key))
        take_rest_of_key(fd, key);
    // A stop handler from here on would put the key settings back after
    // the pause. Held off until the handlers are gone, the signals then act
    // as if the pause had never caught them.
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &handled_signals, &mask_before);
    // TCSAFLUSH: whatever was typed during the pause goes with it.
    if (key_settings_on) {
        tcsetattr(fd, TCSAFLUSH, &saved_settings);
        key_settings_on = 0;
    }
    release_signals();
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    terminal = -1;
    close(fd);
}
