// The Windows console: starting it, clearing it, its title, and handing it
// back as it was however the program ends. The console's code page is never
// changed: text goes in and out as UTF-16, converted from and into GBK here.
#include "console/console.h"

#include <stdlib.h>
#include <windows.h>

#include "common/messages.h"
#include "console/stream_failure.h"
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

// A console whose title cannot be read (wine's gives nothing) keeps the
// program's title at the end: an empty one put back would be no restoring.
void saveTitle() {
    DWORD length = GetConsoleTitleW(savedTitle, TITLE_CAPACITY);
    if (length == 0) return;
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

// Runs on a thread of its own, while the main thread may be inside a write or
// a console read: so the console is handed back and the process ends at once,
// without exit's handlers, which could wait forever for a lock the main
// thread holds. Every event (Ctrl-C, Ctrl-Break, the window closed, logoff,
// shutdown) ends it with the status every console program has after Ctrl-C.
BOOL WINAPI restoreOnControlEvent(DWORD) {
    restoreConsole();
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

// Hands the console back and ends the program once a write to stdout failed;
// `reason` says why in words, or is null when the reader went away, which
// ends the program quietly. _exit, not exit: the console is handed back
// already, and nothing waits in a buffer. A broken pipe has no signal to end
// by here: status 1 says it.
[[noreturn]] void endForFailedOutput(const char* reason) {
    restoreConsole();
    if (reason != nullptr) sayStreamFailed(FAILED_OUTPUT, reason);
    _exit(1);
}

}  // namespace

void endForFailedInput(const char* reason) {
    restoreConsole();
    sayStreamFailed(FAILED_INPUT, reason);
    _exit(1);
}

// Only the two output streams are needed: each puts its descriptor in binary
// mode, so that no CR comes before a newline.
void startPlainConsole() { startConsoleOutput(); }

void startConsole() {
    startInput();
    consoleOutput = startConsoleOutput();
    if (writesConsole()) saveTitle();
    atexit(restoreConsole);
    SetConsoleCtrlHandler(restoreOnControlEvent, TRUE);
}

// Through the console API, which every console has, with or without
// virtual-terminal processing: the whole screen buffer, scrollback included.
void clearConsole() {
    if (!writesConsole()) return;
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(consoleOutput, &screen)) return;
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    COORD home = {0, 0};
    DWORD written = 0;
    FillConsoleOutputCharacterW(consoleOutput, L' ', cells, home, &written);
    FillConsoleOutputAttribute(consoleOutput, screen.wAttributes, cells, home, &written);
    SetConsoleCursorPosition(consoleOutput, home);
}

void writeConsoleText(const char* text, int32_t length) {
    const char* reason = nullptr;
    if (!writeStandardOutput(text, length, &reason)) endForFailedOutput(reason);
}

void setConsoleTitle(const char* title) {
    if (!writesConsole()) return;
    wchar_t wide[TITLE_CAPACITY];
    int length = MultiByteToWideChar(PROGRAM_CODE_PAGE, 0, title, -1, wide, TITLE_CAPACITY);
    if (length <= 0) return;
    titleChanged = 1;
    SetConsoleTitleW(wide);
}
