#ifndef ROW_EXTREMES_TESTS_SCREEN_MODEL_H
#define ROW_EXTREMES_TESTS_SCREEN_MODEL_H

#include <string>

// The text a terminal shows after the bytes written to it: plain text, CR,
// LF, BS, and the CSI sequences a console draws with (cursor forward, back,
// up, down and position, erase in line); private modes and other sequences
// change no text. Lines lose their trailing blanks, the screen its trailing
// empty lines.
std::string screen_text(const std::string &bytes);

#endif
