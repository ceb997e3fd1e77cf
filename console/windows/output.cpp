#include "console/windows/output.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include "console/console.h"
#include "console/gbk_text.h"
#include "console/windows/code_page.h"
#include "console/windows/wide_text.h"

namespace {

// One of the program's two output streams, fd 1 or fd 2.
struct OutputStream {
    int descriptor;
    HANDLE console;  // when it is a console; INVALID_HANDLE_VALUE otherwise
    VisibleText visible;
};

OutputStream standardOutput = {1, INVALID_HANDLE_VALUE, {}};
OutputStream standardError = {2, INVALID_HANDLE_VALUE, {}};

// The console's handle behind `descriptor`, or INVALID_HANDLE_VALUE.
HANDLE consoleBehind(int descriptor) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return INVALID_HANDLE_VALUE;
    return handle;
}

// Pipes and files carry the program's bytes as they are: no CR before a
// newline.
void startStream(OutputStream* stream) {
    _setmode(stream->descriptor, _O_BINARY);
    stream->console = consoleBehind(stream->descriptor);
}

// Visible GBK on its way to a console, gathered so that a text goes out in
// few writes; it holds whole characters only, so each gathering converts on
// its own.
struct Outgoing {
    OutputStream* stream;
    char bytes[1024];
    int length;
    bool failed;  // a write failed; nothing is written after it
};

void flushOutgoing(Outgoing* outgoing) {
    if (outgoing->length == 0 || outgoing->failed) return;
    // A GBK character is one UTF-16 unit, so as many units as bytes suffice.
    wchar_t wide[sizeof outgoing->bytes];
    int units = MultiByteToWideChar(PROGRAM_CODE_PAGE, 0, outgoing->bytes, outgoing->length, wide,
                                    static_cast<int>(sizeof wide / sizeof wide[0]));
    outgoing->length = 0;
    for (const wchar_t* text = wide; units > 0;) {
        DWORD written = 0;
        if (!WriteConsoleW(outgoing->stream->console, text, static_cast<DWORD>(units), &written,
                           nullptr) ||
            written == 0) {
            outgoing->failed = true;
            return;
        }
        text += written;
        units -= static_cast<int>(written);
    }
}

void collect(const char* bytes, size_t length, void* context) {
    Outgoing* outgoing = static_cast<Outgoing*>(context);
    if (static_cast<size_t>(outgoing->length) + length > sizeof outgoing->bytes) flushOutgoing(outgoing);
    memcpy(outgoing->bytes + outgoing->length, bytes, length);
    outgoing->length += static_cast<int>(length);
}

// After a failed _write: whether its pipe has no reader left. The C
// runtime does not say so in errno everywhere (wine's gives EINVAL, with
// ERROR_PIPE_NOT_CONNECTED); the system's own error does.
bool readerWentAway() {
    DWORD error = GetLastError();
    return errno == EPIPE || error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

// Whether the text reached the stream; when not, *reason says why (null for
// a reader that went away).
bool writeToStream(OutputStream* stream, const char* text, int32_t length, const char** reason) {
    if (length <= 0) return true;
    if (stream->console != INVALID_HANDLE_VALUE) {
        Outgoing outgoing = {stream, {}, 0, false};
        showVisibly(&stream->visible, text, static_cast<size_t>(length), collect, &outgoing);
        flushOutgoing(&outgoing);
        if (outgoing.failed) *reason = lastErrorText();
        return !outgoing.failed;
    }
    while (length > 0) {
        int written = _write(stream->descriptor, text, static_cast<unsigned>(length));
        if (written <= 0) {
            *reason = readerWentAway() ? nullptr : strerror(written < 0 ? errno : EIO);
            return false;
        }
        text += written;
        length -= written;
    }
    return true;
}

}  // namespace

// Asked for in UTF-16: the ANSI form would be in the system's code page, not
// GBK.
const char* lastErrorText() {
    constexpr DWORD REASON_CAPACITY = 256;  // UTF-16 units
    wchar_t wide[REASON_CAPACITY];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  GetLastError(), 0, wide, REASON_CAPACITY, nullptr);
    while (length > 0 && (wide[length - 1] == L'\n' || wide[length - 1] == L'\r')) length--;
    if (length == 0) return "the console refused the text";
    static char text[gbkFromWideCapacity(REASON_CAPACITY) + 1];
    WideSplit split = {};
    text[gbkFromWide(&split, wide, length, text)] = '\0';
    return text;
}

HANDLE startConsoleOutput() {
    startStream(&standardOutput);
    startStream(&standardError);
    return standardOutput.console;
}

bool isConsoleStream(int descriptor) {
    const OutputStream* stream = descriptor == standardError.descriptor ? &standardError : &standardOutput;
    return stream->console != INVALID_HANDLE_VALUE;
}

bool writeStandardOutput(const char* text, int32_t length, const char** reason) {
    return writeToStream(&standardOutput, text, length, reason);
}

void writeConsoleError(const char* text, int32_t length) {
    const char* reason = nullptr;
    writeToStream(&standardError, text, length, &reason);  // nowhere left to say that this failed
}
