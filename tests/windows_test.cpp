// The Windows program, cross-built and run under wine, on the same piped
// cases as the Linux program: it must write what the Linux build writes, with
// each line break as CR LF, and end with the same status.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "line_ends.h"
#include "piped_cases.h"
#include "run_program.h"

namespace {

class wine_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("WINEPREFIX", ROW_EXTREMES_WINE_PREFIX, 0);
        setenv("WINEDEBUG", "-all", 0);
        // No dialogs offering to install .NET or a browser engine.
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 0);
    }
};

const auto *const wine = ::testing::AddGlobalTestEnvironment(new wine_environment);

program_run run_windows(const std::string &input)
{
    program_options options;
    options.command = {"wine", ROW_EXTREMES_WINDOWS_EXE};
    options.input = input;
    options.timeout_ms = 120000;
    return run_program(options);
}

class windows_piped : public ::testing::TestWithParam<piped_case> {};

TEST_P(windows_piped, writes_what_the_linux_build_writes_with_crlf)
{
    const piped_case &c = GetParam();
    program_run windows = run_windows(c.input);
    program_options linux_options;
    linux_options.input = c.input;
    program_run native = run_program(linux_options);

    ASSERT_FALSE(windows.timed_out) << "input: " << c.input;
    ASSERT_NE(windows.status, 127) << "wine could not be started: " << windows.err;
    EXPECT_EQ(windows.status, c.status) << "input: " << c.input;
    EXPECT_EQ(windows.status, native.status) << "input: " << c.input;
    EXPECT_EQ(windows.out, with_crlf(native.out)) << "input: " << c.input;
    EXPECT_EQ(windows.err, with_crlf(native.err)) << "input: " << c.input;
    EXPECT_EQ(windows.out, with_crlf(c.out)) << "input: " << c.input;
}

INSTANTIATE_TEST_SUITE_P(windows, windows_piped, ::testing::ValuesIn(piped_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// Where Windows' text streams differ from Linux on purpose.
const piped_case windows_only_cases[] = {
    // Ctrl-Z ends text input there, as files made on DOS and Windows may end so.
    {"ctrl_z_ends_the_input", "1 \x1a" "5", "Razmernost matricy A(1,1)=", "row_extremes: A(1,1): input ended\n", 1},
};

class windows_text_input : public ::testing::TestWithParam<piped_case> {};

TEST_P(windows_text_input, follows_the_windows_rule)
{
    const piped_case &c = GetParam();
    program_run windows = run_windows(c.input);
    ASSERT_FALSE(windows.timed_out) << "input: " << c.input;
    ASSERT_NE(windows.status, 127) << "wine could not be started: " << windows.err;
    EXPECT_EQ(windows.status, c.status) << "input: " << c.input;
    EXPECT_EQ(windows.out, with_crlf(c.out)) << "input: " << c.input;
    EXPECT_EQ(windows.err, with_crlf(c.err)) << "input: " << c.input;
}

INSTANTIATE_TEST_SUITE_P(windows, windows_text_input, ::testing::ValuesIn(windows_only_cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
