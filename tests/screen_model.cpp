/*
 * Replays terminal output on a grid of lines and returns the text left on it. screen_text splits
 * the bytes into printable characters for put, CSI sequences for apply and control characters it
 * handles itself; all of them share one cursor counted from 0. The grid has no right or bottom
 * edge, so nothing wraps or scrolls, and each byte takes one column. No state outlives a call, so
 * callers pass the output from its beginning.
 */
#include "screen_model.h"

#include <vector>

namespace {

struct screen {
    std::vector<std::string> lines;
    std::size_t row = 0;
    std::size_t column = 0;

    // Lines are created when written to or erased, not when the cursor merely passes. The
    // reference holds only until lines next grows.
    std::string &line()
    {
        if (lines.size() <= row)
            lines.resize(row + 1);
        return lines[row];
    }

    void put(char c)
    {
        std::string &l = line();
        // Writing at column 5 of "ab" first pads it with spaces to six characters.
        if (l.size() <= column)
            l.resize(column + 1, ' ');
        l[column++] = c;
    }
};

// A CSI sequence's numbers, missing ones as 0.
std::vector<std::size_t> parameters(const std::string &text)
{
    // There is always a first number: "" gives {0} and ";5" gives {0, 5}.
    std::vector<std::size_t> numbers(1, 0);
    for (char c : text) {
        if (c == ';')
            numbers.push_back(0);
        else if (c >= '0' && c <= '9')
            numbers.back() = numbers.back() * 10 + static_cast<std::size_t>(c - '0');
    }
    return numbers;
}

void apply(screen &s, const std::string &text, char final)
{
    if (!text.empty() && text[0] == '?')
        return;
    std::vector<std::size_t> n = parameters(text);
    // For cursor moves, a missing or zero count means 1.
    std::size_t count = n[0] ? n[0] : 1;
    switch (final) {
    case 'C':
        s.column += count;
        break;
    case 'D':
        // Stops at the edge, as the unsigned subtraction would otherwise wrap to a huge column.
        s.column = s.column > count ? s.column - count : 0;
        break;
    case 'A':
        s.row = s.row > count ? s.row - count : 0;
        break;
    case 'B':
        s.row += count;
        break;
    case 'H':
    case 'f':
        // Positions count from 1 in the sequence: "3;10" becomes row 2, column 9.
        s.row = n[0] ? n[0] - 1 : 0;
        s.column = n.size() > 1 && n[1] ? n[1] - 1 : 0;
        break;
    case 'K': {
        std::string &l = s.line();
        // 0 erases from the cursor on, 1 up to and including it, 2 the whole line; the cursor
        // stays.
        if (n[0] == 0 && l.size() > s.column)
            l.resize(s.column);
        else if (n[0] == 1)
            l.replace(0, std::min(l.size(), s.column + 1), std::min(l.size(), s.column + 1), ' ');
        else if (n[0] == 2)
            l.clear();
        break;
    }
    default:
        break;
    }
}

} // namespace

std::string screen_text(const std::string &bytes)
{
    screen s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~'))
                ++end;
            // The output ends inside a sequence, so the unfinished part is left out.
            if (end == bytes.size())
                break;
            apply(s, bytes.substr(i + 2, end - i - 2), bytes[end]);
            i = end;
        } else if (c == '\x1b') {
            // Two-byte escapes (ESC 7, ESC 8, ESC =) move no text here.
            ++i;
        } else if (c == '\r') {
            s.column = 0;
        } else if (c == '\n') {
            // Moves down without returning to column 0; that takes a '\r'.
            ++s.row;
        } else if (c == '\b') {
            if (s.column > 0)
                --s.column;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            s.put(c);
        }
    }
    std::string text;
    for (std::string &l : s.lines) {
        // For an all-blank line find_last_not_of gives npos, which plus 1 wraps to 0 and erases
        // everything.
        l.erase(l.find_last_not_of(' ') + 1);
        text += l + '\n';
    }
    while (!text.empty() && text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
        text.pop_back();
    if (text == "\n")
        text.clear();
    return text;
}
