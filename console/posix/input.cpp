// Reading from stdin on POSIX: the line from a pipe or a file a block at a
// time and its keys byte for byte, a terminal in its own character set with
// each key read whole.
#include "console/posix/input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "console/console.h"
#include "console/input_buffer.h"
#include "console/line_store.h"
#include "console/posix/charset.h"
#include "console/posix/edited_line.h"
#include "console/posix/keys.h"
#include "console/posix/terminal.h"

namespace {

// Set when stdin is a terminal: its keys are measured in its character set,
// and a line typed in a character set other than GBK is converted.
bool readsTerminal;
Charset terminalCharset = CHARSET_UTF8;
bool convertsLine;
Transcoder lineTranscoder;

// On a GBK-family terminal the line is stored a whole character at a time, so
// that a cut line never ends in a lone lead byte; these are the bytes of the
// character still being typed.
bool storesWholeGbk() { return readsTerminal && terminalCharset == CHARSET_GBK; }
HeldGbk typedCharacter;

constexpr int WAIT_FOREVER = -1;

// Waits at most timeoutMs (or as long as it takes) for stdin to be readable;
// false when it did not become so.
bool waitUntilReadable(int timeoutMs) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready;
    while ((ready = poll(&input, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

// Waits at most timeoutMs for more bytes; false when none came.
bool readMoreWithin(int timeoutMs) { return waitUntilReadable(timeoutMs) && readMoreInput(); }

void storeConverted(const char* character, size_t length, void* context) {
    storeCharacter(static_cast<LineStore*>(context), character, length);
}

// GB18030's characters of four bytes are none of GBK's: each is stored as the
// '?' of a character GBK lacks. Stored as they are, their second and fourth
// bytes, ASCII digits, would be read as digits the user never typed.
constexpr int32_t GB18030_ONLY_LENGTH = 4;

// Stores every character the held bytes complete; at the end of the line,
// whatever is held counts as a character of its own.
void storeHeldCharacters(LineStore* line, bool moreMayCome) {
    takeWholeGbk(&typedCharacter, moreMayCome, [line](const unsigned char* character, int32_t length) {
        if (length == GB18030_ONLY_LENGTH) {
            storeCharacter(line, "?", 1);
        } else {
            storeCharacter(line, reinterpret_cast<const char*>(character), static_cast<size_t>(length));
        }
    });
}

void storeByte(LineStore* line, unsigned char byte) {
    char character = static_cast<char>(byte);
    if (convertsLine) {
        transcode(&lineTranscoder, &character, 1, storeConverted, line);
    } else if (storesWholeGbk()) {
        holdGbkByte(&typedCharacter, byte);
        storeHeldCharacters(line, true);
    } else {
        storeCharacter(line, &character, 1);
    }
}

// One whole key from a terminal: a key of several bytes is KEY_OTHER.
int32_t readTerminalKey() {
    if (pendingInputCount() <= 0 && !readMoreInput()) return KEY_END_OF_INPUT;
    int32_t length = 0;
    for (;;) {
        bool moreMayCome = moreInputMayCome();
        length = measureKey(pendingInput(), pendingInputCount(), terminalCharset, moreMayCome);
        if (length > 0) break;
        if (!readMoreWithin(KEY_REST_TIMEOUT_MS)) {
            length = measureKey(pendingInput(), pendingInputCount(), terminalCharset, false);
            break;
        }
    }
    int32_t key = length == 1 ? pendingInput()[0] : KEY_OTHER;
    consumeInput(length);
    return key;
}

}  // namespace

int32_t readStdin(unsigned char* into, int32_t capacity) {
    for (;;) {
        ssize_t count = read(STDIN_FILENO, into, static_cast<size_t>(capacity));
        if (count > 0) return static_cast<int32_t>(count);
        if (count < 0 && errno == EINTR) continue;
        // A stdin left non-blocking by another program has nothing yet: that
        // is a wait, not the end.
        bool nothingYet = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (nothingYet && waitUntilReadable(WAIT_FOREVER)) continue;
        // A terminal that goes away reads as an error or as end of input; so
        // does one read from the background (EIO) while SIGTTIN is ignored.
        return 0;
    }
}

void startTerminalInput(const char* codeset) {
    readsTerminal = true;
    terminalCharset = classifyCodeset(codeset);
    convertsLine = terminalCharset != CHARSET_GBK &&
                   openTranscoder(&lineTranscoder, codeset, PROGRAM_CHARSET);
}

bool readConsoleLine(char* bytes, int32_t capacity) {
    if (capacity <= 0) return false;
    if (lineEditorIsReady()) return readEditedLine(bytes, capacity);
    LineStore line = startLine(bytes, capacity);
    if (!readsTerminal) {
        readUnconvertedLine(&line);
        return finishLine(&line);
    }
    readLineBytes(&line, storeByte);
    if (convertsLine) finishTranscoding(&lineTranscoder, storeConverted, &line);
    if (storesWholeGbk()) storeHeldCharacters(&line, false);
    return finishLine(&line);
}

int32_t readConsoleKey() {
    enterKeyMode();
    return readsTerminal ? readTerminalKey() : readByteKey();
}
