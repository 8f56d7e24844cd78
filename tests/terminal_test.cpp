#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "line_ends.h"
#include "program_exec.h"
#include "pty_session.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int timeout_ms = 15000;

// A filter can hand a process's system calls to the test where the system
// lets the test answer them with "go on".
#if defined(SECCOMP_USER_NOTIF_FLAG_CONTINUE) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__))
#define ROW_EXTREMES_TESTS_HELD_CALLS 1
#if defined(__x86_64__)
constexpr std::uint32_t native_audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr std::uint32_t native_audit_arch = AUDIT_ARCH_I386;
#else
constexpr std::uint32_t native_audit_arch = AUDIT_ARCH_AARCH64;
#endif
#endif

bool same_settings(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The state letter of /proc/PID/stat: 'T' when stopped.
char process_state(pid_t pid)
{
    std::FILE *stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!stat)
        return '?';
    char state = '?';
    if (std::fscanf(stat, "%*d (%*[^)]) %c", &state) != 1)
        state = '?';
    std::fclose(stat);
    return state;
}

// The program on a pseudo-terminal that is its controlling terminal, with
// its answers typed there or, if piped is given, written to a pipe.
class terminal_program : public ::testing::Test, protected pty_session {
protected:
    void start(const char *piped = nullptr, unsigned long long address_space = 0)
    {
        pty_options options;
        options.piped = piped;
        options.address_space = address_space;
        ASSERT_TRUE(pty_session::start(options));
    }

    void TearDown() override
    {
        stop();
    }

    bool expect(const std::string &text)
    {
        return pty_session::expect(text, timeout_ms);
    }

    void converse(const std::vector<step> &steps)
    {
        pty_session::converse(steps, timeout_ms);
    }

    // Ends a run: its last line, the pause, a key, then the status.
    void expect_last_line_then_key(const std::string &last_line, int expected_status = 0)
    {
        ASSERT_TRUE(expect(last_line)) << output;
        ASSERT_TRUE(waiting_for_key());
        EXPECT_TRUE(type("k"));
        ASSERT_TRUE(wait_exit());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), expected_status);
    }

    // True once the program has taken the terminal for the key read.
    bool waiting_for_key()
    {
        auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
        while (clock_type::now() < deadline) {
            termios now;
            if (tcgetattr(slave, &now) == 0 && !(now.c_lflag & (ECHO | ICANON)))
                return true;
            read_some(20);
        }
        return false;
    }

    bool wait_exit()
    {
        return pty_session::wait_exit(timeout_ms);
    }

    bool stopped(pid_t process)
    {
        auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
        while (clock_type::now() < deadline) {
            if (process_state(process) == 'T')
                return true;
            read_some(20);
        }
        return false;
    }

    // What is left in the terminal's input, read back through a marker line.
    std::string left_in_input()
    {
        EXPECT_TRUE(type("@\n"));
        std::string left;
        auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
        while (left.find("@\n") == std::string::npos && clock_type::now() < deadline) {
            struct pollfd ready {slave, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0) {
                char buffer[256];
                ssize_t count = read(slave, buffer, sizeof buffer);
                if (count > 0)
                    left.append(buffer, static_cast<std::size_t>(count));
            }
        }
        return left.substr(0, left.size() - 2);
    }

    void expect_settings_restored()
    {
        termios after;
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        EXPECT_TRUE(same_settings(before, after));
        EXPECT_EQ(left_in_input(), "");
    }

};

TEST_F(terminal_program, typed_dialogue_is_the_known_transcript_and_waits_for_a_key)
{
    start();
    for (const char *step : {"Razmernost matricy ", "2", "A(1,1)=", "1", "A(1,2)=", "2", "A(2,1)=", "3",
                             "A(2,2)=", "4"}) {
        if (std::isdigit(static_cast<unsigned char>(step[0]))) {
            ASSERT_TRUE(type(std::string(step) + "\n"));
        } else {
            ASSERT_TRUE(expect(step)) << "never shown: " << step << "; shown: " << output;
        }
    }
    ASSERT_TRUE(expect("summa 3.0\n")) << output;
    // The line break after the last answer does not end the pause.
    ASSERT_TRUE(waiting_for_key());
    ASSERT_TRUE(still_running(300));
    std::string shown = output;
    EXPECT_TRUE(type("k"));
    ASSERT_TRUE(wait_exit());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(without_carriage_returns(shown), "Razmernost matricy 2\n"
                                               "A(1,1)=1\n"
                                               "A(1,2)=2\n"
                                               "A(2,1)=3\n"
                                               "A(2,2)=4\n"
                                               "Ishodnaja matrica\n"
                                               "   1.0    2.0 \n"
                                               "   3.0    4.0 \n"
                                               "Nomer stroki c maksmalnoj summoj 2, summa 7.0\n"
                                               "Nomer stroki c minimalnoj summoj 1, summa 3.0\n");
    // The key is not echoed.
    EXPECT_EQ(output, shown);
    expect_settings_restored();
}

TEST_F(terminal_program, piped_answers_still_wait_for_a_key_at_the_terminal)
{
    start("2 1 2 3 4\n");
    ASSERT_TRUE(expect("summa 3.0\n")) << output;
    ASSERT_TRUE(waiting_for_key());
    ASSERT_TRUE(still_running(300));
    EXPECT_TRUE(type(" "));
    ASSERT_TRUE(wait_exit());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_settings_restored();
}

// A pager after the program reads its keys at the same terminal and sets
// it up for itself: the program must take neither the keys nor the terminal.
TEST_F(terminal_program, a_pager_after_the_program_gets_the_keys_and_leaves_the_terminal_as_found)
{
    if (std::system("command -v less >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no less here";
    pty_options options;
    options.command = {"env", "TERM=vt100", "LESS=", "LESSHISTFILE=-", "sh", "-c",
                       "printf '2 1 2 3 4' | \"$@\" | less", "sh"};
#ifdef ROW_EXTREMES_EMULATOR
    options.command.push_back(ROW_EXTREMES_EMULATOR);
#endif
    options.command.push_back(ROW_EXTREMES_PATH);
    options.rows = 24;
    options.columns = 80;
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_TRUE(pty_session::start(options));
        ASSERT_TRUE(expect("summa 3.0")) << output;
        ASSERT_TRUE(waiting_for_key());
        EXPECT_TRUE(type("q"));
        // One q quits the pager, and with it the whole pipeline.
        ASSERT_TRUE(pty_session::wait_exit(5000)) << output;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        expect_settings_restored();
    }
}

// With a terminal there, the pause comes unless the output goes into a
// pipe; scripts that write the output to a file rely on it.
struct output_case {
    const char *name;
    bool pipe;
};

void PrintTo(const output_case &c, std::ostream *os)
{
    *os << c.name;
}

class terminal_output_kinds : public terminal_program, public ::testing::WithParamInterface<output_case> {};

TEST_P(terminal_output_kinds, the_pause_comes_unless_the_output_goes_into_a_pipe)
{
    std::string path =
        ::testing::TempDir() + "row_extremes_output_" + GetParam().name + "_" + std::to_string(getpid());
    unlink(path.c_str());
    int reader = -1;
    if (GetParam().pipe) {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
    } else {
        int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        close(file);
    }
    pty_options options;
    options.piped = "1 5\n";
    options.output_path = path;
    ASSERT_TRUE(pty_session::start(options));
    if (GetParam().pipe) {
        ASSERT_TRUE(wait_exit());
    } else {
        ASSERT_TRUE(waiting_for_key());
        ASSERT_TRUE(still_running(300));
        EXPECT_TRUE(type("k"));
        ASSERT_TRUE(wait_exit());
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_settings_restored();
    if (reader >= 0)
        close(reader);
    unlink(path.c_str());
}

const output_case output_cases[] = {
    {"regular_file", false},
    {"pipe", true},
};

INSTANTIATE_TEST_SUITE_P(terminal, terminal_output_kinds, ::testing::ValuesIn(output_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(terminal_program, bad_input_is_shown_and_the_pause_still_comes)
{
    start("2 1 x\n");
    expect_last_line_then_key("row_extremes: A(1,2): not a number: \"x\"\n", 1);
    // Piped answers are not asked again, though a terminal is there; the
    // message starts on a line of its own there all the same.
    EXPECT_EQ(output, "Razmernost matricy A(1,1)=A(1,2)=\r\nrow_extremes: A(1,2): not a number: \"x\"\r\n");
    expect_settings_restored();
}

const std::string transcript_end = "Ishodnaja matrica\n"
                                   "   1.0    2.0 \n"
                                   "   3.0    4.0 \n"
                                   "Nomer stroki c maksmalnoj summoj 2, summa 7.0\n"
                                   "Nomer stroki c minimalnoj summoj 1, summa 3.0\n";

TEST_F(terminal_program, typed_wrong_answers_are_asked_again)
{
    start();
    converse({{"Razmernost matricy ", "abc\n"},
              {"Razmernost matricy ", "2\n"},
              {"A(1,1)=", "1 y 5\n"},
              {"\"y\"\nA(1,2)=", "2\n"},
              {"A(2,1)=", "3\n"},
              {"A(2,2)=", "4\n"}});
    expect_last_line_then_key("summa 3.0\n");
    EXPECT_EQ(without_carriage_returns(output), "Razmernost matricy abc\n"
                                                "row_extremes: dimension: not a number: \"abc\"\n"
                                                "Razmernost matricy 2\n"
                                                "A(1,1)=1 y 5\n"
                                                "A(1,2)=\n"
                                                "row_extremes: A(1,2): not a number: \"y\"\n"
                                                "A(1,2)=2\n"
                                                "A(2,1)=3\n"
                                                "A(2,2)=4\n" +
                                                    transcript_end);
    expect_settings_restored();
}

TEST_F(terminal_program, answers_typed_ahead_keep_their_prompts_together_when_one_is_wrong)
{
    start();
    converse({{"Razmernost matricy ", "2\n"},
              {"A(1,1)=", "1 2 x 4\n"},
              {"\"x\"\nA(2,1)=", "3\n"},
              {"A(2,2)=", "4\n"}});
    expect_last_line_then_key("summa 3.0\n");
    EXPECT_EQ(without_carriage_returns(output), "Razmernost matricy 2\n"
                                                "A(1,1)=1 2 x 4\n"
                                                "A(1,2)=A(2,1)=\n"
                                                "row_extremes: A(2,1): not a number: \"x\"\n"
                                                "A(2,1)=3\n"
                                                "A(2,2)=4\n" +
                                                    transcript_end);
}

// A dimension whose matrix is twice what the machine can give, with swap.
std::string dimension_beyond_memory()
{
    struct sysinfo info {};
    sysinfo(&info);
    double bytes = 2.0 * (static_cast<double>(info.totalram) + static_cast<double>(info.totalswap)) * info.mem_unit;
    return std::to_string(static_cast<long long>(std::sqrt(bytes / sizeof(float))) + 1);
}

TEST_F(terminal_program, every_refused_dimension_is_asked_again)
{
    std::string beyond = dimension_beyond_memory();
    start();
    std::vector<std::pair<std::string, std::string>> refused = {
        {"abc", "not a number: \"abc\""},
        {"0", "\"0\" is below 1"},
        {"-4", "\"-4\" is below 1"},
        {"99999999999", "\"99999999999\" is too large"},
        {"0x", "not a number: \"0x\""},
        {"-", "not a number: \"-\""},
    };
    std::string expected;
    for (const auto &r : refused)
        expected += "Razmernost matricy " + r.first + "\nrow_extremes: dimension: " + r.second + "\n";
    expected += "Razmernost matricy " + beyond + "\nrow_extremes: dimension " + beyond +
                ": not enough memory for the matrix\n";
    std::vector<step> steps;
    for (const auto &r : refused)
        steps.push_back({"Razmernost matricy ", r.first + "\n"});
    steps.push_back({"Razmernost matricy ", beyond + "\n"});
    steps.push_back({"Razmernost matricy ", "1\n"});
    steps.push_back({"A(1,1)=", "5\n"});
    converse(steps);
    expect_last_line_then_key("summa 5.0\n");
    EXPECT_EQ(without_carriage_returns(output).substr(0, expected.size()), expected);
}

// Under a lowered address limit a matrix that does not fit is refused and a
// smaller one accepted next; a refusal after some rows were taken must give
// them back for that.
struct memory_case {
    const char *name;
    unsigned long long address_space;
    std::int32_t refused;
    std::int32_t accepted;
};

void PrintTo(const memory_case &c, std::ostream *os)
{
    *os << c.name;
}

class terminal_memory : public terminal_program, public ::testing::WithParamInterface<memory_case> {};

TEST_P(terminal_memory, a_matrix_beyond_the_limit_is_refused_and_a_smaller_one_taken)
{
#ifdef ROW_EXTREMES_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
#endif
    const memory_case &c = GetParam();
    if (c.address_space > std::numeric_limits<std::size_t>::max())
        GTEST_SKIP() << "a matrix this large needs a 64-bit address space";
    start(nullptr, c.address_space);
    std::string refused = std::to_string(c.refused);
    converse({{"Razmernost matricy ", refused + "\n"},
              {"dimension " + refused + ": not enough memory for the matrix\nRazmernost matricy ",
               std::to_string(c.accepted) + "\n"}});
    ASSERT_TRUE(expect("A(1,1)=")) << output;
    EXPECT_TRUE(type("\x04"));
    expect_last_line_then_key("row_extremes: A(1,1): input ended\n", 1);
}

// The rows of 32769 floats are each mapped on their own, a page and more
// beyond the size of the whole, so the whole fits 64 MiB below the limit
// and the rows do not.
constexpr unsigned long long whole_matrix_bytes(unsigned long long n)
{
    return n * 8 + n * n * 4;
}

const memory_case memory_cases[] = {
    {"whole_matrix_refused", 512ULL << 20, 20000, 1},
    {"a_row_refused_after_the_whole_fitted", whole_matrix_bytes(32769) + (64ULL << 20), 32769, 23000},
};

INSTANTIATE_TEST_SUITE_P(terminal, terminal_memory, ::testing::ValuesIn(memory_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(terminal_program, many_wrong_answers_for_one_element_then_a_right_one)
{
    start();
    std::vector<step> steps = {{"Razmernost matricy ", "1\n"}};
    std::string expected = "Razmernost matricy 1\n";
    for (const char *wrong : {"x", "1e", "0x", ".", "+", "nan(", "--1", "e5"}) {
        steps.push_back({"A(1,1)=", std::string(wrong) + "\n"});
        expected += "A(1,1)=" + std::string(wrong) + "\nrow_extremes: A(1,1): not a number: \"" + wrong + "\"\n";
    }
    steps.push_back({"A(1,1)=", "-2.5\n"});
    converse(steps);
    expect_last_line_then_key("summa -2.5\n");
    EXPECT_EQ(without_carriage_returns(output).substr(0, expected.size()), expected);
}

TEST_F(terminal_program, input_ended_after_a_wrong_answer_still_ends_the_run)
{
    start();
    converse({{"Razmernost matricy ", "1\n"}, {"A(1,1)=", "x\n"}, {"\"x\"\nA(1,1)=", "\x04"}});
    ASSERT_TRUE(expect("row_extremes: A(1,1): input ended\n")) << output;
    ASSERT_TRUE(waiting_for_key());
    ASSERT_TRUE(still_running(300));
    EXPECT_TRUE(type("q"));
    ASSERT_TRUE(wait_exit());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    expect_settings_restored();
}

// At a terminal, a message that ends the run starts on a line of its own,
// as a correction does; the pause still comes, then status 1.
struct ending_case {
    const char *name;
    const char *output_path;
    std::vector<pty_session::step> steps;
    const char *screen;
    bool input_closed = false;
};

void PrintTo(const ending_case &c, std::ostream *os)
{
    *os << c.name;
}

class terminal_endings : public terminal_program, public ::testing::WithParamInterface<ending_case> {};

TEST_P(terminal_endings, the_message_stands_on_a_line_of_its_own_then_the_pause)
{
    const ending_case &c = GetParam();
    pty_options options;
    if (c.output_path)
        options.output_path = c.output_path;
    options.input_closed = c.input_closed;
    ASSERT_TRUE(pty_session::start(options));
    converse(c.steps);
    std::string last_line = std::string(c.screen).substr(std::string(c.screen).rfind("row_extremes: "));
    expect_last_line_then_key(last_line, 1);
    EXPECT_EQ(without_carriage_returns(output), c.screen);
    expect_settings_restored();
}

const ending_case ending_cases[] = {
    {"end_of_input_at_the_dimension", nullptr, {{"Razmernost matricy ", "\x04"}},
     "Razmernost matricy \nrow_extremes: dimension: input ended\n"},
    {"end_of_input_at_an_element", nullptr,
     {{"Razmernost matricy ", "2\n"}, {"A(1,1)=", "1\n"}, {"A(1,2)=", "\x04"}},
     "Razmernost matricy 2\nA(1,1)=1\nA(1,2)=\nrow_extremes: A(1,2): input ended\n"},
    {"end_of_input_after_answers_typed_ahead", nullptr, {{"Razmernost matricy ", "2 1 2\n"}, {"A(2,1)=", "\x04"}},
     "Razmernost matricy 2 1 2\nA(1,1)=A(1,2)=A(2,1)=\nrow_extremes: A(2,1): input ended\n"},
    // Nothing is typed: the lost prompt is reported without waiting for it.
    {"output_device_full", "/dev/full", {}, "row_extremes: cannot write standard output: No space left on device\n"},
    // The terminal opened for the key then gets descriptor 0. Input that is
    // not typed leaves the prompt's line open on the terminal, and the
    // message starts a line of its own all the same.
    {"standard_input_closed", nullptr, {},
     "Razmernost matricy \nrow_extremes: dimension: cannot read standard input: Bad file descriptor\n", true},
};

INSTANTIATE_TEST_SUITE_P(terminal, terminal_endings, ::testing::ValuesIn(ending_cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct key_case {
    const char *name;
    const char *bytes;
    // What follows, burst by burst and gap_ms apart, as it may come over a
    // slow line or a remote session.
    std::vector<std::string> rest = {};
    int gap_ms = 5;
    // The bytes end inside a sequence, whose rest is awaited for long.
    bool unfinished = false;
};

void PrintTo(const key_case &c, std::ostream *os)
{
    *os << c.name;
}

class terminal_keys : public terminal_program, public ::testing::WithParamInterface<key_case> {};

TEST_P(terminal_keys, one_key_is_taken_whole_and_the_terminal_restored)
{
    start("1 5\n");
    ASSERT_TRUE(expect("summa 5.0\n")) << output;
    ASSERT_TRUE(waiting_for_key());
    EXPECT_TRUE(type(GetParam().bytes));
    for (const std::string &burst : GetParam().rest) {
        std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().gap_ms));
        EXPECT_TRUE(type(burst));
    }
    auto last_byte = clock_type::now();
    ASSERT_TRUE(wait_exit());
    auto waited = clock_type::now() - last_byte;
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_settings_restored();
    // A whole key ends the pause at once, not after the long wait for the
    // rest of a sequence.
    if (!GetParam().unfinished) {
        EXPECT_LT(waited, std::chrono::milliseconds(450));
    }
}

const key_case key_cases[] = {
    {"letter", "a"},
    {"enter", "\r"},
    {"escape_alone", "\x1b", {}, 5, true},
    {"arrow_up", "\x1b[A"},
    {"arrow_up_in_two_bursts", "\x1b", {"[A"}},
    {"arrow_up_a_byte_every_200_ms", "\x1b", {"[", "A"}, 200},
    {"function_key_5", "\x1b[15~"},
    {"function_key_5_cut_in_its_parameter", "\x1b[1", {"5~"}, 200},
    {"function_key_1_of_the_keypad_cut_after_escape_o", "\x1bO", {"P"}, 200},
    {"utf8_character", "\xc3\xa9"},
    {"utf8_character_in_two_bursts", "\xc3", {"\xa9"}},
    {"utf8_character_a_byte_every_200_ms", "\xe2", {"\x88", "\x92"}, 200},
    {"ctrl_c_counts_as_a_key", "\x03"},
    {"ctrl_backslash_counts_as_a_key", "\x1c"},
    // As many bursts as are taken after the key; a key repeated by holding
    // it down comes so.
    {"a_key_then_16_bytes_15_ms_apart", "k", std::vector<std::string>(16, "k"), 15},
};

INSTANTIATE_TEST_SUITE_P(terminal, terminal_keys, ::testing::ValuesIn(key_cases),
                         [](const auto &info) { return std::string(info.param.name); });

struct signal_case {
    const char *name;
    int number;
    // Sent after number while the program is stopped; number, the lower,
    // comes first at the continue and must be the one that ends it.
    int then = 0;
};

void PrintTo(const signal_case &c, std::ostream *os)
{
    *os << c.name;
}

class terminal_signals : public terminal_program, public ::testing::WithParamInterface<signal_case> {};

TEST_P(terminal_signals, restore_the_terminal_then_end_by_the_signal)
{
    start("1 5\n");
    ASSERT_TRUE(expect("summa 5.0\n")) << output;
    ASSERT_TRUE(waiting_for_key());
    if (GetParam().then) {
        kill(pid, SIGSTOP);
        ASSERT_TRUE(stopped(pid));
        kill(pid, GetParam().number);
        kill(pid, GetParam().then);
        kill(pid, SIGCONT);
    } else {
        kill(pid, GetParam().number);
    }
    ASSERT_TRUE(wait_exit());
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam().number);
    expect_settings_restored();
}

// Every signal whose default action ends the process; an alarm set by a
// parent survives exec, so SIGALRM is as real as SIGINT.
const signal_case ending_signal_cases[] = {
    {"interrupt", SIGINT},     {"terminate", SIGTERM},     {"hang_up", SIGHUP},      {"quit", SIGQUIT},
    {"alarm", SIGALRM},        {"user_1", SIGUSR1},        {"user_2", SIGUSR2},      {"virtual_alarm", SIGVTALRM},
    {"profiling", SIGPROF},    {"cpu_limit", SIGXCPU},     {"broken_pipe", SIGPIPE}, {"file_size_limit", SIGXFSZ},
    {"abort", SIGABRT},        {"real_time_first", 0},     {"real_time_last", -1},
    // While one handler restores, the others are held off.
    {"interrupt_then_terminate_while_stopped", SIGINT, SIGTERM},
};

std::vector<signal_case> ending_signals()
{
    std::vector<signal_case> cases(std::begin(ending_signal_cases), std::end(ending_signal_cases));
    for (signal_case &c : cases)
        c.number = c.number == 0 ? SIGRTMIN : c.number == -1 ? SIGRTMAX : c.number;
    return cases;
}

INSTANTIATE_TEST_SUITE_P(terminal, terminal_signals, ::testing::ValuesIn(ending_signals()),
                         [](const auto &info) { return std::string(info.param.name); });

// The program as a shell's job: in a process group of its own, in front of
// the terminal, under a session leader that stands in for the shell (the
// kernel drops stop signals for a group with no parent in its session). The
// stand-in takes the terminal or gives it to the job when told, as a shell's
// bg and fg do.
class terminal_shell_job : public terminal_program {
protected:
    // With held_sigaction, each sigaction call of the program waits until
    // release_sigactions lets it go.
    void start_job(const char *piped, bool held_sigaction = false)
    {
        exited = false;
        status = 0;
        output.clear();
        seen = 0;
        int listener_pair[2] = {-1, -1};
        if (held_sigaction) {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, listener_pair), 0);
        }
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        int answers[2], report[2], commands[2], replies[2];
        ASSERT_EQ(pipe(answers), 0);
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(commands), 0);
        ASSERT_EQ(pipe(replies), 0);
        program_exec row_extremes;
        pid = fork();
        if (pid == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            int go[2];
            if (pipe(go) != 0)
                _exit(126);
            pid_t program = fork();
            if (program == 0) {
                setpgid(0, 0);
                char ready;
                if (read(go[0], &ready, 1) != 1)
                    _exit(126);
                dup2(answers[0], 0);
                dup2(slave, 1);
                dup2(slave, 2);
                if (held_sigaction)
                    send_sigaction_listener(listener_pair[1]);
                row_extremes.run();
            }
            setpgid(program, program);
            tcsetpgrp(slave, program);
            // A shell that takes the terminal back from the background.
            signal(SIGTTOU, SIG_IGN);
            if (write(go[1], "g", 1) != 1 || write(report[1], &program, sizeof program) != sizeof program)
                _exit(126);
            close(commands[1]);
            int job_status;
            for (;;) {
                pid_t ended = waitpid(program, &job_status, WNOHANG);
                if (ended == program)
                    break;
                struct pollfd ready {commands[0], POLLIN, 0};
                if (poll(&ready, 1, 10) <= 0)
                    continue;
                char command;
                if (read(commands[0], &command, 1) != 1) {
                    while (waitpid(program, &job_status, 0) < 0 && errno == EINTR) {
                    }
                    break;
                }
                tcsetpgrp(slave, command == 'b' ? getpgrp() : program);
                if (write(replies[1], &command, 1) != 1)
                    _exit(126);
            }
            _exit(WIFEXITED(job_status) ? WEXITSTATUS(job_status) : 128 + WTERMSIG(job_status));
        }
        close(answers[0]);
        close(report[1]);
        close(commands[0]);
        close(replies[1]);
        shell_commands = commands[1];
        shell_replies = replies[0];
        ASSERT_EQ(write(answers[1], piped, std::strlen(piped)), static_cast<ssize_t>(std::strlen(piped)));
        close(answers[1]);
        ASSERT_EQ(read(report[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
        close(report[0]);
        if (held_sigaction) {
            close(listener_pair[1]);
            sigaction_listener = received_listener(listener_pair[0]);
            close(listener_pair[0]);
        }
    }

    // In the job's process before it starts the program: a filter that
    // hands each sigaction call to the test, and the test the means to
    // answer; no descriptor is sent where the system has no such filter.
    static void send_sigaction_listener(int socket)
    {
        int listener = -1;
#ifdef ROW_EXTREMES_TESTS_HELD_CALLS
        struct sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native_audit_arch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigaction, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        struct sock_fprog program {static_cast<unsigned short>(std::size(filter)), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            listener = static_cast<int>(
                syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
#endif
        char found = listener >= 0 ? 'y' : 'n';
        struct iovec data {&found, 1};
        alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        struct msghdr message {};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        if (listener >= 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            struct cmsghdr *header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &listener, sizeof(int));
        }
        if (sendmsg(socket, &message, 0) != 1)
            _exit(126);
        if (listener >= 0)
            close(listener);
    }

    static int received_listener(int socket)
    {
        char found = 'n';
        struct iovec data {&found, 1};
        alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        struct msghdr message {};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        struct pollfd ready {socket, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) != 1 || recvmsg(socket, &message, MSG_CMSG_CLOEXEC) != 1 || found != 'y')
            return -1;
        struct cmsghdr *header = CMSG_FIRSTHDR(&message);
        if (!header || header->cmsg_type != SCM_RIGHTS)
            return -1;
        int listener;
        std::memcpy(&listener, CMSG_DATA(header), sizeof(int));
        return listener;
    }

    // Lets each held sigaction call go on; the first one after
    // stop_at_next_sigaction is set goes on only once the job has been sent
    // SIGTSTP.
    void release_sigactions()
    {
#ifdef ROW_EXTREMES_TESTS_HELD_CALLS
        while (!releasing_done) {
            struct pollfd ready {sigaction_listener, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)
                continue;
            if (ready.revents & (POLLHUP | POLLERR))
                return;
            struct seccomp_notif call {};
            if (ioctl(sigaction_listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
                continue;
            if (stop_at_next_sigaction.exchange(false)) {
                kill(job, SIGTSTP);
                ++stops_sent;
            }
            struct seccomp_notif_resp answer {};
            answer.id = call.id;
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            // A signal that interrupts the call takes it back, and the
            // answer finds no call.
            ioctl(sigaction_listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        }
#endif
    }

    // The stand-in shell takes the terminal ('b') or gives it to the job
    // ('f'), and says when it is done.
    bool shell(char command)
    {
        char reply;
        return write(shell_commands, &command, 1) == 1 && read(shell_replies, &reply, 1) == 1 && reply == command;
    }

    bool job_stopped()
    {
        return stopped(job);
    }

    void end_job()
    {
        if (job > 0)
            kill(job, SIGKILL);
        releasing_done = true;
        if (releaser.joinable())
            releaser.join();
        releasing_done = false;
        for (int *fd : {&shell_commands, &shell_replies, &sigaction_listener}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
        stop();
        job = -1;
    }

    void TearDown() override
    {
        end_job();
    }

    pid_t job = -1;
    int shell_commands = -1;
    int shell_replies = -1;
    int sigaction_listener = -1;
    std::thread releaser;
    std::atomic<bool> releasing_done{false};
    std::atomic<bool> stop_at_next_sigaction{false};
    std::atomic<int> stops_sent{0};
};

class terminal_job : public terminal_shell_job, public ::testing::WithParamInterface<signal_case> {};

TEST_P(terminal_job, a_stop_gives_the_terminal_back_and_the_pause_goes_on_after_it)
{
    start_job("1 5\n");
    ASSERT_TRUE(expect("summa 5.0\n")) << output;
    ASSERT_TRUE(waiting_for_key());
    kill(job, GetParam().number);
    ASSERT_TRUE(job_stopped());
    termios stopped;
    ASSERT_EQ(tcgetattr(slave, &stopped), 0);
    EXPECT_TRUE(same_settings(before, stopped));

    kill(job, SIGCONT);
    ASSERT_TRUE(waiting_for_key());
    ASSERT_TRUE(still_running(200));
    EXPECT_TRUE(type("k"));
    ASSERT_TRUE(wait_exit());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_settings_restored();
}

const signal_case stopping_signal_cases[] = {
    {"terminal_stop", SIGTSTP},
    {"background_read", SIGTTIN},
    {"background_write", SIGTTOU},
};

INSTANTIATE_TEST_SUITE_P(terminal, terminal_job, ::testing::ValuesIn(stopping_signal_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A stop just after the key, when the pause is over or nearly so: stopped,
// the job has given the terminal back, and continued it ends with the
// terminal as found, not with the pause's settings put back on.
struct stop_moment {
    const char *name;
    // Sent as the handlers of the pause are being released, the last
    // moment a handler could catch it; else at once after the key.
    bool at_release;
    int runs;
};

void PrintTo(const stop_moment &m, std::ostream *os)
{
    *os << m.name;
}

class terminal_stop_after_key : public terminal_shell_job, public ::testing::WithParamInterface<stop_moment> {};

TEST_P(terminal_stop_after_key, leaves_the_terminal_as_found_when_stopped_and_when_ended)
{
#ifdef ROW_EXTREMES_EMULATOR
    if (GetParam().at_release)
        GTEST_SKIP() << "the emulator makes calls of its own for the program's sigaction";
#endif
    for (int run = 1; run <= GetParam().runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        end_job();
        start_job("1 5\n", GetParam().at_release);
        if (GetParam().at_release) {
            if (sigaction_listener < 0)
                GTEST_SKIP() << "no seccomp user notification here";
            releaser = std::thread([this] { release_sigactions(); });
        }
        ASSERT_TRUE(expect("summa 5.0\n")) << output;
        ASSERT_TRUE(waiting_for_key());
        stop_at_next_sigaction = GetParam().at_release;
        EXPECT_TRUE(type("k"));
        if (!GetParam().at_release)
            kill(job, SIGTSTP);
        // Stopped, unless it had ended before the signal came ('Z', or gone).
        auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
        char state = process_state(job);
        while (state != 'T' && state != 'Z' && state != '?' && clock_type::now() < deadline) {
            read_some(5);
            state = process_state(job);
        }
        if (state == 'T') {
            termios when_stopped;
            ASSERT_EQ(tcgetattr(slave, &when_stopped), 0);
            EXPECT_TRUE(same_settings(before, when_stopped));
            kill(job, SIGCONT);
        } else {
            EXPECT_FALSE(GetParam().at_release) << "the job was not stopped";
        }
        ASSERT_TRUE(wait_exit());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        expect_settings_restored();
        if (GetParam().at_release) {
            EXPECT_EQ(stops_sent.load(), run);
        }
    }
}

const stop_moment stop_moments[] = {
    {"right_after_the_key", false, 10},
    {"as_the_handlers_are_released", true, 3},
};

INSTANTIATE_TEST_SUITE_P(terminal, terminal_stop_after_key, ::testing::ValuesIn(stop_moments),
                         [](const auto &info) { return std::string(info.param.name); });

// Continued in the background, the job must leave the terminal as the shell
// has it, here without echo as a line editor keeps it, and stop again at its
// read; brought to the front, it takes the key with the settings it finds.
TEST_F(terminal_shell_job, continued_in_the_background_the_job_leaves_the_terminal_alone)
{
    start_job("1 5\n");
    ASSERT_TRUE(expect("summa 5.0\n")) << output;
    ASSERT_TRUE(waiting_for_key());
    kill(job, SIGTSTP);
    ASSERT_TRUE(job_stopped());
    ASSERT_TRUE(shell('b'));
    termios line_editor = before;
    line_editor.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &line_editor), 0);

    kill(job, SIGCONT);
    ASSERT_TRUE(job_stopped());
    termios now;
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_TRUE(same_settings(line_editor, now));

    ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);
    ASSERT_TRUE(shell('f'));
    kill(job, SIGCONT);
    ASSERT_TRUE(waiting_for_key());
    EXPECT_TRUE(type("k"));
    ASSERT_TRUE(wait_exit());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_settings_restored();
}

} // namespace
