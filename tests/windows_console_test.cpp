// The Windows program at a console: wine's console drawing on a
// pseudo-terminal, with the answers and the closing key typed there. The
// line discipline is raw before wine starts, so the console itself gets
// every key as typed, Enter as CR.
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "pty_session.h"
#include "screen_model.h"

namespace {

// In milliseconds; the fixture hands this limit to pty_session for every wait on text.
constexpr int timeout_ms = 120000;

TEST(screen_model, shows_the_text_a_terminal_would)
{
    // The expected texts show the form the console tests compare with: blanks at a row's end are
    // dropped, each row ends in a newline, and no output gives an empty string. In the fourth case
    // the cursor stands after "abcdef", goes back 3 columns and erases to the row's end, leaving
    // "abc". Positions count from 1, so 2;3 puts the x after two blanks in the second row.
    struct {
        const char *bytes;
        const char *screen;
    } cases[] = {
        {"ab\r\ncd\r\n", "ab\ncd\n"},
        {"abc\rX", "Xbc\n"},
        {"a\x1b[1Cb  \r\n", "a b\n"},
        {"abcdef\x1b[3D\x1b[K", "abc\n"},
        {"\x1b[?25labc\x1b[?25h\x1b[2;3Hx", "abc\n  x\n"},
        {"ab\bc", "ac\n"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(screen_text(c.bytes), c.screen) << "bytes: " << c.bytes;
}

class windows_console : public ::testing::Test, protected pty_session {
protected:
    void start()
    {
        pty_options options;
        options.command = {"wine", ROW_EXTREMES_WINDOWS_EXE};
        options.raw = true;
        // The longest transcript below has 12 short rows, so nothing scrolls away or wraps, which
        // would change the compared text.
        options.rows = 50;
        options.columns = 120;
        ASSERT_TRUE(pty_session::start(options));
    }

    void TearDown() override
    {
        stop();
    }

    std::string screen() const override
    {
        // Drawn anew from the output at each call, so a string kept from an earlier call is a
        // snapshot.
        return screen_text(output);
    }

    bool expect(const std::string &text)
    {
        // The qualified name is needed, as this overload hides the base one.
        return pty_session::expect(text, timeout_ms);
    }

    void converse(const std::vector<step> &steps)
    {
        pty_session::converse(steps, timeout_ms);
    }

    // The pause after the last line: the program waits, a key ends it, and
    // nothing more is drawn.
    void expect_pause_then_key(const std::string &key, int expected_status)
    {
        // Checked before the key is typed, or a program that ended by itself would pass for one
        // that the key ended.
        ASSERT_TRUE(still_running(1000)) << screen();
        std::string before_key = screen();
        ASSERT_TRUE(type(key));
        ASSERT_TRUE(wait_exit(20000)) << "still waiting after the key; screen:\n" << screen();
        // WEXITSTATUS means something only after a normal exit, not after death by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), expected_status);
        EXPECT_EQ(screen(), before_key);
    }

};

// The rows sum to 1 + 2 = 3 and 3 + 4 = 7, so row 2 is the greatest and row 1 the least.
const char *const report_2x2 = "Ishodnaja matrica\n"
                               "   1.0    2.0\n"
                               "   3.0    4.0\n"
                               "Nomer stroki c maksmalnoj summoj 2, summa 7.0\n"
                               "Nomer stroki c minimalnoj summoj 1, summa 3.0\n";

TEST_F(windows_console, typed_session_is_the_known_transcript)
{
    start();
    // Each step pairs the text to wait for with the keys to type then; the last types nothing and
    // only waits for the report's end.
    converse({{"Razmernost matricy", "2\r"},
              {"A(1,1)=", "1\r"},
              {"A(1,2)=", "2\r"},
              {"A(2,1)=", "3\r"},
              {"A(2,2)=", "4\r"},
              {"summa 3.0\n", ""}});
    expect_pause_then_key("k", 0);
    EXPECT_EQ(screen(), std::string("Razmernost matricy 2\n"
                                    "A(1,1)=1\n"
                                    "A(1,2)=2\n"
                                    "A(2,1)=3\n"
                                    "A(2,2)=4\n") +
                            report_2x2);
}

TEST_F(windows_console, answers_typed_ahead_run_their_prompts_together)
{
    start();
    // The single Enter gives the only line break before the report, so the four element prompts
    // share one row.
    converse({{"Razmernost matricy", "2 1 2 3 4\r"}, {"summa 3.0\n", ""}});
    expect_pause_then_key("k", 0);
    EXPECT_EQ(screen(), std::string("Razmernost matricy 2 1 2 3 4\n"
                                    "A(1,1)=A(1,2)=A(2,1)=A(2,2)=") +
                            report_2x2);
}

struct key_case {
    const char *name;
    const char *bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in key_case's namespace.
void PrintTo(const key_case &c, std::ostream *os)
{
    *os << c.name;
}

class windows_console_keys : public windows_console, public ::testing::WithParamInterface<key_case> {};

// An arrow or Delete reaches _getch as two codes: the program takes both and
// ends, waiting for no further key.
TEST_P(windows_console_keys, one_key_ends_the_pause)
{
    start();
    converse({{"Razmernost matricy", "1 5\r"}, {"summa 5.0\n", ""}});
    expect_pause_then_key(GetParam().bytes, 0);
}

const key_case key_cases[] = {
    {"letter", "a"},
    {"enter", "\r"},
    {"arrow_up", "\x1b[A"},
    {"delete", "\x1b[3~"},
};

INSTANTIATE_TEST_SUITE_P(windows, windows_console_keys, ::testing::ValuesIn(key_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(windows_console, wrong_answer_is_asked_again)
{
    start();
    // "A(1,1)=" already stands on the screen from the first asking, so the third step also waits
    // for the end of the error message before it.
    converse({{"Razmernost matricy", "2\r"},
              {"A(1,1)=", "abc\r"},
              {"\"abc\"\nA(1,1)=", "1\r"},
              {"A(1,2)=", "2\r"},
              {"A(2,1)=", "3\r"},
              {"A(2,2)=", "4\r"},
              {"summa 3.0\n", ""}});
    expect_pause_then_key("k", 0);
    EXPECT_EQ(screen(), std::string("Razmernost matricy 2\n"
                                    "A(1,1)=abc\n"
                                    "row_extremes: A(1,1): not a number: \"abc\"\n"
                                    "A(1,1)=1\n"
                                    "A(1,2)=2\n"
                                    "A(2,1)=3\n"
                                    "A(2,2)=4\n") +
                            report_2x2);
}

TEST_F(windows_console, input_ended_at_the_console_ends_the_run)
{
    start();
    // The Ctrl-Z is followed by Enter, which hands the typed line over.
    converse({{"Razmernost matricy", "1\r"}, {"A(1,1)=", "\x1a\r"}, {"row_extremes: A(1,1): input ended\n", ""}});
    // The pause comes after a failed run too, and the key does not alter its status of 1.
    expect_pause_then_key("k", 1);
}

} // namespace
