// The Windows program, cross-built and run under wine, on the same piped
// cases as the Linux program: it must write what the Linux build writes, with
// each line break as CR LF, and end with the same status.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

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

std::string with_crlf(const std::string &text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

class windows_piped : public ::testing::TestWithParam<piped_case> {};

TEST_P(windows_piped, writes_what_the_linux_build_writes_with_crlf)
{
    const piped_case &c = GetParam();
    program_options windows_options;
    windows_options.command = {"wine", ROW_EXTREMES_WINDOWS_EXE};
    windows_options.input = c.input;
    windows_options.timeout_ms = 120000;
    program_run windows = run_program(windows_options);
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

} // namespace
