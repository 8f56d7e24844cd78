#ifndef ROW_EXTREMES_KEY_WAIT_H
#define ROW_EXTREMES_KEY_WAIT_H

// Waits for one key at the controlling terminal or the console, not on
// standard input; returns at once when there is none to wait on.
void wait_for_key();

#endif
