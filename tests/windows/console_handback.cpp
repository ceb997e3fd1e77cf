// Runs kestrune.exe as a child in this program's own console, typing at it
// through the console's input buffer, and checks that the console is handed
// back as it was: input and output modes, both code pages and the title. On
// the way it reads the screen: the texts must read right whatever the
// console's output code page, and the banner must be cleared away.
//
// Usage: console_handback kestrune.exe. Prints one line per failure and a
// last line "handback: ..."; the exit status is the number of failures.
#include <stdio.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/texts.h"

namespace {

constexpr DWORD CHILD_TIMEOUT_MS = 20000;

struct ConsoleState {
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    UINT inputCodePage = 0;
    UINT outputCodePage = 0;
    std::wstring title;
};

HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

ConsoleState readState() {
    ConsoleState state;
    GetConsoleMode(input(), &state.inputMode);
    GetConsoleMode(output(), &state.outputMode);
    state.inputCodePage = GetConsoleCP();
    state.outputCodePage = GetConsoleOutputCP();
    wchar_t title[1024];
    DWORD length = GetConsoleTitleW(title, 1024);
    state.title.assign(title, length < 1024 ? length : 0);
    return state;
}

INPUT_RECORD keyEvent(bool down, wchar_t character, WORD virtualKey, DWORD modifiers) {
    INPUT_RECORD event = {};
    event.EventType = KEY_EVENT;
    event.Event.KeyEvent.bKeyDown = down;
    event.Event.KeyEvent.wRepeatCount = 1;
    event.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    event.Event.KeyEvent.uChar.UnicodeChar = character;
    event.Event.KeyEvent.dwControlKeyState = modifiers;
    return event;
}

// A key as a keyboard gives it: pressed, then released.
void press(std::vector<INPUT_RECORD>& keys, wchar_t character, WORD virtualKey = 0,
           DWORD modifiers = 0) {
    keys.push_back(keyEvent(true, character, virtualKey, modifiers));
    keys.push_back(keyEvent(false, character, virtualKey, modifiers));
}

// Alt+r with Alt let go before r: r's release then carries no Alt, and a
// release is no key press.
void pressAltRReleasingAltFirst(std::vector<INPUT_RECORD>& keys) {
    keys.push_back(keyEvent(true, 0, VK_MENU, LEFT_ALT_PRESSED));
    keys.push_back(keyEvent(true, L'r', 'R', LEFT_ALT_PRESSED));
    keys.push_back(keyEvent(false, 0, VK_MENU, 0));
    keys.push_back(keyEvent(false, L'r', 'R', 0));
}

void typeText(std::vector<INPUT_RECORD>& keys, const wchar_t* text) {
    for (; *text != L'\0'; text++) {
        press(keys, *text, *text == L'\r' ? VK_RETURN : 0);
    }
}

bool typeAhead(const std::vector<INPUT_RECORD>& keys) {
    DWORD written = 0;
    return WriteConsoleInputW(input(), keys.data(), static_cast<DWORD>(keys.size()), &written) &&
           written == keys.size();
}

// The exit status, or -1 when it could not start or did not end in time.
long runChild(const char* program) {
    std::string command = std::string("\"") + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        return -1;
    }
    long status = -1;
    if (WaitForSingleObject(child.hProcess, CHILD_TIMEOUT_MS) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(child.hProcess, &code);
        status = static_cast<long>(code);
    } else {
        TerminateProcess(child.hProcess, 1);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return status;
}

std::wstring screenText() {
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!GetConsoleScreenBufferInfo(output(), &screen)) return {};
    DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output(), text.data(), cells, COORD{0, 0}, &read);
    text.resize(read);
    return text;
}

// Key presses still waiting in the input buffer, which is then emptied.
int pressesLeft() {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(input(), &count);
    std::vector<INPUT_RECORD> events(count + 1);
    DWORD read = 0;
    if (count > 0) PeekConsoleInputW(input(), events.data(), count, &read);
    int presses = 0;
    for (DWORD i = 0; i < read; i++) {
        if (events[i].EventType == KEY_EVENT && events[i].Event.KeyEvent.bKeyDown) presses++;
    }
    FlushConsoleInputBuffer(input());
    return presses;
}

// One of the calculator's texts as the console holds it: in UTF-16, and
// without the newline that ends it, since the screen's rows hold none.
std::wstring onScreen(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    int length = static_cast<int>(text.size());
    int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(units > 0 ? static_cast<size_t>(units) : 0, L'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
    return wide;
}

struct Ending {
    const char* name;
    std::vector<INPUT_RECORD> keys;
    std::wstring onScreen;  // part of the results the cleared screen shows
};

std::vector<Ending> endings() {
    Ending byR = {"R", {}, onScreen(LINE_LABEL) + L"1+2*3 \x4e00\x4e8c"};  // the line as typed: 1+2*3 一二
    typeText(byR.keys, L"1+2*3 \x4e00\x4e8c\r");
    // None of these ends the wait: no character, Alt held, Ctrl held, beyond ASCII.
    press(byR.keys, 0, VK_F3);
    press(byR.keys, 0, VK_UP);
    press(byR.keys, 0, VK_INSERT);
    press(byR.keys, L'r', 'R', LEFT_ALT_PRESSED);
    pressAltRReleasingAltFirst(byR.keys);
    press(byR.keys, L'R', 'R', RIGHT_CTRL_PRESSED | SHIFT_PRESSED);
    press(byR.keys, L'\x4e2d');
    press(byR.keys, L'r', 'R');

    // 510 bytes, then a character of two that no longer fits: the line keeps
    // whole characters, says it was cut, and drops its rest, R included.
    Ending cut = {"cut line", {}, onScreen(TOO_LONG)};
    std::wstring longLine;
    for (int i = 0; i < 255; i++) longLine += L"1+";
    longLine += L"\x4e00R+1\r";  // 一R+1
    typeText(cut.keys, longLine.c_str());
    press(cut.keys, L'r', 'R');

    Ending atEnd = {"end of input", {}, onScreen(MISS)};
    press(atEnd.keys, 0x1a, 'Z', LEFT_CTRL_PRESSED);  // Ctrl-Z, then Enter
    press(atEnd.keys, L'\r', VK_RETURN);
    return {byR, cut, atEnd};
}

int failures;

void fail(const std::string& what) {
    printf("FAIL: %s\n", what.c_str());
    failures++;
}

void compare(const std::string& run, const ConsoleState& before, const ConsoleState& after) {
    if (after.inputMode != before.inputMode) fail(run + ": input mode changed");
    if (after.outputMode != before.outputMode) fail(run + ": output mode changed");
    if (after.inputCodePage != before.inputCodePage) fail(run + ": input code page changed");
    if (after.outputCodePage != before.outputCodePage) fail(run + ": output code page changed");
    // A console that tells its title gets it back. One that tells none (wine's)
    // keeps the program's: an empty title "put back" would be no restoring.
    if (!before.title.empty() && after.title != before.title) fail(run + ": title not put back");
}

void runOnce(const char* program, const Ending& ending, UINT codePage, DWORD inputMode) {
    std::string run = std::string(ending.name) + ", code page " + std::to_string(codePage) +
                      ", input mode " + std::to_string(inputMode);
    SetConsoleOutputCP(codePage);
    SetConsoleMode(input(), inputMode);
    SetConsoleTitleW(L"handback before");
    FlushConsoleInputBuffer(input());
    ConsoleState before = readState();
    if (!typeAhead(ending.keys)) fail(run + ": cannot type into the console");
    long status = runChild(program);
    std::wstring screen = screenText();
    int left = pressesLeft();
    ConsoleState after = readState();
    SetConsoleTitleW(L"handback");
    if (status != 0) fail(run + ": status " + std::to_string(status));
    if (left != 0) fail(run + ": " + std::to_string(left) + " key presses not read");
    if (screen.find(ending.onScreen) == std::wstring::npos) fail(run + ": results not on screen");
    // The site's line by its first two characters, 官网, wherever a row ends.
    if (screen.find(onScreen(SITE).substr(0, 2)) != std::wstring::npos) fail(run + ": banner not cleared");
    // No text has one: a '?' is a character shown wrong or half of one kept.
    if (screen.find(L'?') != std::wstring::npos) fail(run + ": a '?' on screen");
    compare(run, before, after);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("handback: usage: console_handback kestrune.exe\n");
        return 1;
    }
    DWORD startMode = 0;
    DWORD outputMode = 0;
    if (!GetConsoleMode(input(), &startMode) || !GetConsoleMode(output(), &outputMode)) {
        printf("handback: stdin and stdout must be a console\n");
        return 1;
    }
    UINT startCodePage = GetConsoleOutputCP();
    // A shell may leave the console in virtual-terminal input mode, where keys
    // arrive as escape sequences unless the program asks for keys.
    const DWORD modes[] = {startMode, startMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT),
                           startMode | ENABLE_VIRTUAL_TERMINAL_INPUT};
    int runs = 0;
    for (const Ending& ending : endings()) {
        for (UINT codePage : {437u, 1252u, 65001u, 936u}) {
            for (DWORD mode : modes) {
                runOnce(argv[1], ending, codePage, mode);
                runs++;
            }
        }
    }
    SetConsoleOutputCP(startCodePage);
    SetConsoleMode(input(), startMode);
    if (failures == 0) {
        printf("handback: all %d runs ok\n", runs);
    } else {
        printf("handback: %d failures\n", failures);
    }
    return failures;
}
