#include "console/windows/output.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include "console/control_bytes.h"
#include "console/windows/code_page.h"
#include "console/windows/gbk_text.h"

namespace {

constexpr DWORD PIPE_CHUNK = 4096;

HANDLE consoleOutput = INVALID_HANDLE_VALUE;
int consoleDescriptor = -1;  // a second descriptor of the console, for the end
HANDLE reader;               // the thread that empties the pipe, while there is one
GbkSplit split;              // owned by the reader while it runs

void writeWide(const wchar_t* text, int length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(consoleOutput, text, static_cast<DWORD>(length), &written, nullptr) ||
            written == 0) {
            return;  // the console went away: nothing more to show
        }
        text += written;
        length -= static_cast<int>(written);
    }
}

// The most bytes showGbk is given at once: one pipe read's whole characters.
constexpr size_t SHOWN_CAPACITY = wholeGbkCapacity(PIPE_CHUNK);

// The program's own texts hold no control byte but '\n'; any other came from
// the line as typed or piped, and a console that processes virtual-terminal
// sequences would act on it (set the title, move the cursor, answer a query
// into the shell's input). Written in caret notation ("^[" for ESC, "^?" for
// DEL) it is a glyph instead. No GBK trail byte is a control byte, so each is
// a character of its own. Returns how many bytes it wrote, at most 2 * count.
size_t makeVisible(const char* bytes, size_t count, char* out) {
    size_t length = 0;
    for (size_t i = 0; i < count; i++) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (isControlByte(byte)) {
            out[length++] = '^';
            out[length++] = caretLetter(byte);
        } else {
            out[length++] = bytes[i];
        }
    }
    return length;
}

// Shows `count` bytes of whole GBK characters. No more than SHOWN_CAPACITY
// ever come: showPipe hands over what wholeGbkCharacters made of one read,
// and finishOutput the one byte finishGbkText writes at most.
void showGbk(const char* bytes, size_t count) {
    if (count == 0) return;
    char visible[2 * SHOWN_CAPACITY];
    size_t visibleLength = makeVisible(bytes, count, visible);
    // Each GBK character is one UTF-16 unit at most, so as many units as bytes suffice.
    wchar_t wide[2 * SHOWN_CAPACITY];
    int length = MultiByteToWideChar(PROGRAM_CODE_PAGE, 0, visible, static_cast<int>(visibleLength),
                                     wide, static_cast<int>(sizeof wide / sizeof wide[0]));
    writeWide(wide, length);
}

// Runs until every writer of its pipe has gone: the last bytes are shown
// before the thread ends, which is how drainOutput knows they are.
DWORD WINAPI showPipe(void* pipe) {
    unsigned char bytes[PIPE_CHUNK];
    char whole[SHOWN_CAPACITY];
    static_assert(sizeof whole == wholeGbkCapacity(sizeof bytes), "a read's whole characters fit");
    DWORD count = 0;
    while (ReadFile(static_cast<HANDLE>(pipe), bytes, sizeof bytes, &count, nullptr) && count > 0) {
        showGbk(whole, wholeGbkCharacters(&split, bytes, count, whole));
    }
    CloseHandle(static_cast<HANDLE>(pipe));
    return 0;
}

// Points fd 1 at `descriptor`; binary, so that stdio adds no CR.
void pointStdoutAt(int descriptor) {
    _dup2(descriptor, 1);
    _setmode(1, _O_BINARY);
}

// Ends the current reader: with fd 1 no longer on its pipe, the pipe has no
// writer, and the reader ends once it has shown the rest.
void awaitReader() {
    if (reader == nullptr) return;
    WaitForSingleObject(reader, INFINITE);
    CloseHandle(reader);
    reader = nullptr;
}

// A fresh pipe on fd 1 and a reader for it; fd 1 goes back to the console
// when either cannot be had.
void routeThroughPipe() {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    int descriptor = -1;
    if (CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
        if (descriptor < 0) {
            CloseHandle(writeEnd);
            CloseHandle(readEnd);
        }
    }
    pointStdoutAt(descriptor >= 0 ? descriptor : consoleDescriptor);
    awaitReader();
    if (descriptor < 0) return;
    _close(descriptor);
    reader = CreateThread(nullptr, 0, showPipe, readEnd, 0, nullptr);
    if (reader == nullptr) {
        pointStdoutAt(consoleDescriptor);
        CloseHandle(readEnd);
    }
}

}  // namespace

HANDLE startConsoleOutput() {
    HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(1));
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) return INVALID_HANDLE_VALUE;
    consoleDescriptor = _dup(1);
    if (consoleDescriptor < 0) return INVALID_HANDLE_VALUE;
    consoleOutput = reinterpret_cast<HANDLE>(_get_osfhandle(consoleDescriptor));
    routeThroughPipe();
    return consoleOutput;
}

void drainOutput() {
    fflush(stdout);
    if (reader != nullptr) routeThroughPipe();
}

void finishOutput() {
    fflush(stdout);
    if (consoleDescriptor < 0) return;
    pointStdoutAt(consoleDescriptor);
    awaitReader();
    char rest[1];
    showGbk(rest, finishGbkText(&split, rest));
}
