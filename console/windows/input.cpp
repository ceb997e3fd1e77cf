// Reading from stdin on Windows: a pipe, a file or NUL byte for byte; a
// console through its own line editing for the line and its key events for
// the wait.
#include "console/windows/input.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include "console/console.h"
#include "console/gbk_text.h"
#include "console/input_buffer.h"
#include "console/line_store.h"
#include "console/platform.h"
#include "console/windows/output.h"
#include "console/windows/wide_text.h"

namespace {

constexpr wchar_t CTRL_Z = 0x1a;  // typed at the start of a line, end of input
constexpr DWORD CONSOLE_CHUNK = 256;  // UTF-16 units per read of the line

HANDLE consoleInput = INVALID_HANDLE_VALUE;  // set when stdin is a console
DWORD savedMode;

// GBK bytes converted from the console but not yet handed to the buffer.
char converted[gbkFromWideCapacity(CONSOLE_CHUNK)];
size_t convertedStart;
size_t convertedEnd;
WideSplit wideSplit;
bool atLineStart = true;
HeldGbk typedCharacter;  // a typed character's bytes, until it is whole

bool readsConsole() { return consoleInput != INVALID_HANDLE_VALUE; }

// consoleInput and savedMode are set together in startInput, before the
// Ctrl-C handler that may call this from a thread of its own is registered.
void setInputMode(DWORD mode) {
    if (readsConsole()) SetConsoleMode(consoleInput, mode);
}

// The console's own line editing: arrows, Home, End, Insert, Backspace and
// F1-F9 work as in any console program, and Ctrl-C stays a signal.
// A console left in virtual-terminal input mode (as some shells leave it)
// would hand the line's editing keys over as escape sequences instead, and F3
// as the three keys ESC O R, the last of them an R.
void enterLineMode() {
    setInputMode((savedMode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT) &
                 ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT));
}

// One key event at a time without echo, and keys as keys, not as escape
// sequences; Ctrl-C stays a signal.
void enterKeyMode() {
    setInputMode((savedMode | ENABLE_PROCESSED_INPUT) &
                 ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                     ENABLE_VIRTUAL_TERMINAL_INPUT));
}

// Reads more of the line from the console and converts it into GBK; false
// at end of input (Ctrl-Z at the start of a line) or when the console fails.
bool convertMoreOfTheLine() {
    wchar_t wide[CONSOLE_CHUNK];
    DWORD count = 0;
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        count = 0;
        BOOL read = ReadConsoleW(consoleInput, wide, CONSOLE_CHUNK, &count, nullptr);
        if (read && count > 0) break;
        // Ctrl-C cuts a read short while its handler, on a thread of its
        // own, ends the program; were the line taken as ended, results
        // could show first, or the program end with the wrong status.
        if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
        if (!read) endForFailedInput(lastErrorText());
        return false;
    }
    if (atLineStart && wide[0] == CTRL_Z) return false;
    atLineStart = wide[count - 1] == L'\n';
    convertedStart = 0;
    convertedEnd = gbkFromWide(&wideSplit, wide, count, converted);
    return true;
}

int32_t readConsoleBytes(unsigned char* into, int32_t capacity) {
    while (convertedStart == convertedEnd) {
        if (!convertMoreOfTheLine()) return 0;
    }
    size_t count = convertedEnd - convertedStart;
    if (count > static_cast<size_t>(capacity)) count = static_cast<size_t>(capacity);
    memcpy(into, converted + convertedStart, count);
    convertedStart += count;
    return static_cast<int32_t>(count);
}

// A typed character's GBK bytes are stored whole, so that a cut line keeps
// whole characters.
void storeTypedByte(LineStore* line, unsigned char byte) {
    holdGbkByte(&typedCharacter, byte);
    storeWholeCharacters(line, &typedCharacter, true);
}

bool isAltOrCtrl(DWORD state) {
    return (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) !=
           0;
}

// One key press from the console's input events. Key releases, the mouse and
// window changes are no keys; a key with Alt or Ctrl held, one without a
// character and a character beyond ASCII are KEY_OTHER.
int32_t readConsoleKeyEvent() {
    enterKeyMode();
    for (;;) {
        INPUT_RECORD event;
        DWORD count = 0;
        if (!ReadConsoleInputW(consoleInput, &event, 1, &count)) endForFailedInput(lastErrorText());
        if (count == 0) return KEY_END_OF_INPUT;
        if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
        wchar_t character = key.uChar.UnicodeChar;
        if (character == 0 || character >= 0x80 || isAltOrCtrl(key.dwControlKeyState)) {
            return KEY_OTHER;
        }
        return static_cast<int32_t>(character);
    }
}

// What the console's line read brought after the newline was typed ahead,
// and is GBK by now: a character of two bytes is one key, so that a trail
// byte that equals 'R' or 'r' cannot end the wait.
int32_t readTypedAheadKey() {
    const unsigned char* bytes = pendingInput();
    bool pair = isGbkLead(bytes[0]) && pendingInputCount() >= 2;
    int32_t key = pair ? KEY_OTHER : bytes[0];
    consumeInput(pair ? 2 : 1);
    return key;
}

}  // namespace

int32_t readStdin(unsigned char* into, int32_t capacity) {
    if (readsConsole()) return readConsoleBytes(into, capacity);
    int count = _read(0, into, static_cast<unsigned>(capacity));
    if (count < 0) endForFailedInput(strerror(errno));  // no stdin at all fails so too
    return count;
}

void startInput() {
    _setmode(0, _O_BINARY);
    HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return;
    consoleInput = input;
    savedMode = mode;
}

void restoreInputMode() { setInputMode(savedMode); }

bool readConsoleLine(char* bytes, int32_t capacity) {
    if (capacity <= 0) return false;
    LineStore line = startLine(bytes, capacity);
    // A pipe's or a file's bytes are stored as they come, as on Linux.
    if (!readsConsole()) {
        readUnconvertedLine(&line);
        return finishLine(&line);
    }
    enterLineMode();  // for every read of the line: nothing changes the mode in between
    readLineBytes(&line, storeTypedByte);
    storeWholeCharacters(&line, &typedCharacter, false);
    return finishLine(&line);
}

int32_t readConsoleKey() {
    if (!readsConsole()) return readByteKey();
    if (inputHasEnded()) return readByteKey();
    if (pendingInputCount() > 0) return readTypedAheadKey();
    return readConsoleKeyEvent();
}
