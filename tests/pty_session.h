#ifndef ROW_EXTREMES_TESTS_PTY_SESSION_H
#define ROW_EXTREMES_TESTS_PTY_SESSION_H

#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>

struct pty_options {
    // The program and its arguments, searched in PATH; the built program
    // when empty.
    std::vector<std::string> command;
    // Answers written to a pipe as standard input instead of typed.
    const char *piped = nullptr;
    // Where standard output goes instead of the terminal, such as /dev/full.
    std::string output_path;
    // Standard input closed, as by the shell's <&-.
    bool input_closed = false;
    // Bytes of address space, 0 for no limit.
    unsigned long long address_space = 0;
    // The line discipline made raw before the program starts, for a console
    // that reads keys and draws on the terminal by itself.
    bool raw = false;
    unsigned short rows = 0;
    unsigned short columns = 0;
};

// A program on a pseudo-terminal of the test's own, which is the program's
// controlling terminal; killed when the session ends. A session started
// again begins afresh on a new terminal.
class pty_session {
public:
    pty_session() = default;
    pty_session(const pty_session &) = delete;
    pty_session &operator=(const pty_session &) = delete;
    virtual ~pty_session();

    bool start(const pty_options &options);
    void stop();
    // Adds what the terminal shows to output; false when nothing came.
    bool read_some(int wait_ms);
    bool type(const std::string &text);
    // True if the program was still running after for_ms.
    bool still_running(int for_ms);
    bool wait_exit(int timeout_ms);

    // The screen as the tests read it: the output without carriage returns,
    // unless a suite draws it through a model of the terminal.
    virtual std::string screen() const;
    // Reads until the screen shows text after what was found before; false
    // when the time is up first.
    bool expect(const std::string &text, int timeout_ms);
    // Each answer is typed once the text before it is on the screen.
    struct step {
        std::string shown;
        std::string typed;
    };
    void converse(const std::vector<step> &steps, int timeout_ms);

    int master = -1;
    int slave = -1;
    pid_t pid = -1;
    bool exited = false;
    int status = 0;
    // The settings the terminal had before the program started.
    termios before{};
    std::string output;
    // Where expect found its last text on the screen.
    std::size_t seen = 0;
};

#endif
