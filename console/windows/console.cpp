// The Windows console: starting it, clearing it, its title, and handing it
// back as it was however the program ends. The console's code page is never
// changed: text goes in and out as UTF-16, converted from and into GBK here.
#include "console/console.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "console/windows/code_page.h"
#include "console/windows/input.h"
#include "console/windows/output.h"

namespace {

constexpr DWORD TITLE_CAPACITY = 1024;  // UTF-16 units, the terminating zero included

HANDLE consoleOutput = INVALID_HANDLE_VALUE;  // set when stdout is a console
wchar_t savedTitle[TITLE_CAPACITY];
volatile LONG titleSaved;
volatile LONG titleChanged;

bool writesConsole() { return consoleOutput != INVALID_HANDLE_VALUE; }

// An empty title reads as length 0 with no error; only a failure leaves the
// title alone at the end.
void saveTitle() {
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetConsoleTitleW(savedTitle, TITLE_CAPACITY);
    if (length == 0 && GetLastError() != ERROR_SUCCESS) return;
    savedTitle[length < TITLE_CAPACITY ? length : TITLE_CAPACITY - 1] = L'\0';
    titleSaved = 1;
}

void restoreTitle() {
    if (titleSaved && titleChanged) SetConsoleTitleW(savedTitle);
}

void restoreConsole() {
    restoreInputMode();
    restoreTitle();
}

void endConsole() {
    finishOutput();
    restoreConsole();
}

// Runs on a thread of its own, while the main thread may be inside stdio or
// a console read: so the console is handed back and the process ends at once,
// without exit's handlers, which could wait forever for a lock the main
// thread holds. Every event (Ctrl-C, Ctrl-Break, the window closed, logoff,
// shutdown) ends it with the status every console program has after Ctrl-C.
BOOL WINAPI restoreOnControlEvent(DWORD) {
    restoreConsole();
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

void startConsole() {
    // Pipes and files carry the program's bytes as they are: no CR before a
    // newline, and 0x1A ends nothing.
    _setmode(1, _O_BINARY);
    startInput();
    consoleOutput = startConsoleOutput();
    if (writesConsole()) saveTitle();
    atexit(endConsole);
    SetConsoleCtrlHandler(restoreOnControlEvent, TRUE);
}

// Through the console API, which every console has, with or without
// virtual-terminal processing: the whole screen buffer, scrollback included.
void clearConsole() {
    if (!writesConsole()) return;
    drainOutput();
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(consoleOutput, &screen)) return;
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    COORD home = {0, 0};
    DWORD written = 0;
    FillConsoleOutputCharacterW(consoleOutput, L' ', cells, home, &written);
    FillConsoleOutputAttribute(consoleOutput, screen.wAttributes, cells, home, &written);
    SetConsoleCursorPosition(consoleOutput, home);
}

void setConsoleTitle(const char* title) {
    if (!writesConsole()) return;
    drainOutput();
    wchar_t wide[TITLE_CAPACITY];
    int length = MultiByteToWideChar(PROGRAM_CODE_PAGE, 0, title, -1, wide, TITLE_CAPACITY);
    if (length <= 0) return;
    titleChanged = 1;
    SetConsoleTitleW(wide);
}

// fd 1 is the converter's pipe while stdout is a console, and a pipe or a file
// takes the bytes as they are: either way the text goes to fd 1 in one piece,
// after what stdio holds.
void writeConsoleText(const char* text, int32_t length) {
    if (length <= 0) return;
    fflush(stdout);
    while (length > 0) {
        int written = _write(1, text, static_cast<unsigned>(length));
        if (written <= 0) return;  // the reader went away
        text += written;
        length -= written;
    }
}
