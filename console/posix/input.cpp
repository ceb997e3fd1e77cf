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
#include "console/posix/keys.h"
#include "console/posix/terminal.h"

namespace {

// How long the rest of a key may take to follow its first byte: a lone Esc is
// told from the start of a sequence by nothing else. Keys arrive in one write,
// so this is generous; a lone Esc ends nothing, so waiting costs nothing.
constexpr int KEY_REST_TIMEOUT_MS = 50;

// Set when stdin is a terminal: its keys are measured in its character set,
// and a line typed in a character set other than GBK is converted.
bool readsTerminal;
Charset terminalCharset = CHARSET_UTF8;
bool convertsLine;
Transcoder lineTranscoder;

// Waits at most timeoutMs for more bytes; false when none came.
bool readMoreWithin(int timeoutMs) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready;
    while ((ready = poll(&input, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready > 0 && readMoreInput();
}

void storeConverted(const char* character, size_t length, void* context) {
    storeCharacter(static_cast<LineStore*>(context), character, length);
}

void storeByte(LineStore* line, unsigned char byte) {
    char character = static_cast<char>(byte);
    if (convertsLine) {
        transcode(&lineTranscoder, &character, 1, storeConverted, line);
    } else {
        storeCharacter(line, &character, 1);
    }
}

// One whole key from a terminal: a key of several bytes is KEY_OTHER.
int32_t readTerminalKey() {
    if (pendingInputCount() <= 0 && !readMoreInput()) return KEY_END_OF_INPUT;
    int32_t length = 0;
    for (;;) {
        bool moreMayCome = !inputHasEnded() && !inputBufferIsFull();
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
        // A terminal that goes away reads as an error or as end of input.
        if (count == 0 || errno != EINTR) return 0;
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
    LineStore line = startLine(bytes, capacity);
    if (!readsTerminal) {
        readUnconvertedLine(&line);
        return finishLine(&line);
    }
    readLineBytes(&line, storeByte);
    if (convertsLine) finishTranscoding(&lineTranscoder, storeConverted, &line);
    return finishLine(&line);
}

int32_t readConsoleKey() {
    enterKeyMode();
    return readsTerminal ? readTerminalKey() : readByteKey();
}
