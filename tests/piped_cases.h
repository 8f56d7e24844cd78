#ifndef ROW_EXTREMES_TESTS_PIPED_CASES_H
#define ROW_EXTREMES_TESTS_PIPED_CASES_H

#include <ostream>
#include <string>
#include <vector>

// Answers piped to the program and everything it must write for them, with
// LF line ends; shared by the tests of the Linux and the Windows program.
struct piped_case {
    const char *name;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

extern const std::vector<piped_case> piped_cases;

inline void PrintTo(const piped_case &c, std::ostream *os)
{
    *os << c.name;
}

#endif
