// Reading from stdin on POSIX: the line from a pipe or a file a block at a
// time and its keys byte for byte, a terminal in its own character set with
// each key read whole.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "console/console.h"
#include "console/input_buffer.h"
#include "console/line_store.h"
#include "console/platform.h"
#include "console/posix/charset.h"
#include "console/posix/edited_line.h"
#include "console/posix/keys.h"
#include "console/posix/terminal.h"
#include "console/posix/terminal_record.h"
#include "console/posix/typed_text.h"

namespace {

// When stdin is a terminal, its keys are measured in its character set, and
// the line typed is stored as typed text.
bool readsTerminal() { return terminalRecord()->inputIsTerminal; }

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

// One whole key from a terminal: a key of several bytes is KEY_OTHER.
int32_t readTerminalKey() {
    if (pendingInputCount() <= 0 && !readMoreInput()) return KEY_END_OF_INPUT;
    Charset charset = terminalRecord()->charset.kind;
    int32_t length = 0;
    for (;;) {
        bool moreMayCome = moreInputMayCome();
        length = measureKey(pendingInput(), pendingInputCount(), charset, moreMayCome);
        if (length > 0) break;
        if (!readMoreWithin(KEY_REST_TIMEOUT_MS)) {
            length = measureKey(pendingInput(), pendingInputCount(), charset, false);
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
        if (count >= 0) return static_cast<int32_t>(count);
        if (errno == EINTR) {
            // Stopped and continued, perhaps in the background.
            waitForForeground();
            continue;
        }
        // A stdin left non-blocking by another program has nothing yet: that
        // is a wait, not the end.
        bool nothingYet = errno == EAGAIN || errno == EWOULDBLOCK;
        if (nothingYet && waitUntilReadable(WAIT_FOREVER)) continue;
        // Any other failure (a directory, a closed stdin, a read from the
        // background while SIGTTIN is ignored) is no end of input; the errno
        // is the read's, or the wait's when that failed.
        endForFailedInput(errno);
    }
}

// Whether to edit is asked at each read: a program started in the background
// and brought to the foreground by `fg` edits from then on.
bool readConsoleLine(char* bytes, int32_t capacity) {
    if (capacity <= 0) return false;
    waitForForeground();
    if (lineEditorIsReady()) return readEditedLine(bytes, capacity);
    LineStore line = startLine(bytes, capacity);
    if (!readsTerminal()) {
        readUnconvertedLine(&line);
        return finishLine(&line);
    }
    startTypedText();
    readLineBytes(&line, storeTypedByte);
    finishTypedText(&line);
    return finishLine(&line);
}

int32_t readConsoleKey() {
    waitForForeground();
    enterKeyMode();
    return readsTerminal() ? readTerminalKey() : readByteKey();
}
