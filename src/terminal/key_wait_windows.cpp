#include <conio.h>
#include <windows.h>

#include "terminal/key_wait.h"

void wait_for_key()
{
    // Without a console (a service, a detached process) _getch would fail
    // or wait on nothing: there is nobody to press a key.
    HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return;
    DWORD mode;
    BOOL is_console = GetConsoleMode(input, &mode);
    CloseHandle(input);
    if (!is_console)
        return;
    int key = _getch();
    // An arrow or function key comes as a prefix code and a second code.
    if (key == 0 || key == 0xE0)
        _getch();
}
