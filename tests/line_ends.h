#ifndef ROW_EXTREMES_TESTS_LINE_ENDS_H
#define ROW_EXTREMES_TESTS_LINE_ENDS_H

#include <string>

// Each line break as CR LF, as a terminal shows it and Windows writes it.
inline std::string with_crlf(const std::string &text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

inline std::string without_carriage_returns(const std::string &text)
{
    std::string result;
    for (char c : text)
        if (c != '\r')
            result += c;
    return result;
}

#endif
