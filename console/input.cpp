// Reading from stdin. The line and the keys after it come from one buffer, as
// a console's input buffer holds them: keys typed ahead, or a pipe that holds
// the line and the keys at once, lose nothing between the two.
#include "console/input.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

#include "console/charset.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/terminal.h"

namespace {

constexpr int32_t INPUT_CHUNK = 4096;
constexpr int32_t END_OF_INPUT = -1;

// How long the rest of a key may take to follow its first byte: a lone Esc is
// told from the start of a sequence by nothing else. Keys arrive in one write,
// so this is generous; a lone Esc ends nothing, so waiting costs nothing.
constexpr int KEY_REST_TIMEOUT_MS = 50;

unsigned char pending[INPUT_CHUNK];
int32_t pendingStart;
int32_t pendingEnd;
bool inputEnded;  // once stdin ends, it stays ended

// Set when stdin is a terminal: its keys are measured in its character set,
// and a line typed in a character set other than GBK is converted.
bool readsTerminal;
Charset terminalCharset = CHARSET_UTF8;
bool convertsLine;
Transcoder lineTranscoder;

int32_t pendingCount() { return pendingEnd - pendingStart; }

// Reads once into the free end of the buffer; false at end of input.
bool readMore() {
    if (pendingStart > 0) {
        memmove(pending, pending + pendingStart, static_cast<size_t>(pendingCount()));
        pendingEnd -= pendingStart;
        pendingStart = 0;
    }
    while (!inputEnded && pendingEnd < INPUT_CHUNK) {
        ssize_t count = read(STDIN_FILENO, pending + pendingEnd,
                             static_cast<size_t>(INPUT_CHUNK - pendingEnd));
        if (count > 0) {
            pendingEnd += static_cast<int32_t>(count);
            return true;
        }
        // A terminal that goes away reads as an error or as end of input.
        if (count == 0 || errno != EINTR) inputEnded = true;
    }
    return false;
}

// Waits at most timeoutMs for more bytes; false when none came.
bool readMoreWithin(int timeoutMs) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready;
    while ((ready = poll(&input, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return ready > 0 && readMore();
}

// The next byte of stdin (0 to 255), or END_OF_INPUT.
int32_t nextByte() {
    if (pendingCount() <= 0 && !readMore()) return END_OF_INPUT;
    return pending[pendingStart++];
}

// The line being read, filled up to its capacity. Once a character does not
// fit, the line is cut there and the rest is dropped.
struct LineBuffer {
    char* bytes;
    int32_t capacity;
    int32_t length;
    bool cut;
};

void storeCharacter(const char* character, size_t length, void* context) {
    LineBuffer* line = static_cast<LineBuffer*>(context);
    if (!line->cut && static_cast<size_t>(line->capacity - 1 - line->length) >= length) {
        memcpy(line->bytes + line->length, character, length);
        line->length += static_cast<int32_t>(length);
    } else {
        line->cut = true;
    }
}

void storeByte(LineBuffer* line, unsigned char byte) {
    char character = static_cast<char>(byte);
    if (convertsLine) {
        transcode(&lineTranscoder, &character, 1, storeCharacter, line);
    } else {
        storeCharacter(&character, 1, line);
    }
}

}  // namespace

void startTerminalInput(const char* codeset) {
    readsTerminal = true;
    terminalCharset = classifyCodeset(codeset);
    convertsLine = terminalCharset != CHARSET_GBK &&
                   openTranscoder(&lineTranscoder, codeset, PROGRAM_CHARSET);
}

void restartInput() {
    pendingStart = 0;
    pendingEnd = 0;
    inputEnded = false;
}

bool readConsoleLine(char* bytes, int32_t capacity) {
    if (capacity <= 0) return false;
    LineBuffer line = {bytes, capacity, 0, false};
    // A CR is held back one byte, since one directly before the newline is
    // not part of the line.
    bool heldCarriageReturn = false;
    int32_t byte = nextByte();
    for (; byte != END_OF_INPUT && byte != '\n'; byte = nextByte()) {
        if (heldCarriageReturn) storeByte(&line, '\r');
        heldCarriageReturn = byte == '\r';
        if (!heldCarriageReturn) storeByte(&line, static_cast<unsigned char>(byte));
    }
    if (heldCarriageReturn && byte == END_OF_INPUT) storeByte(&line, '\r');
    if (convertsLine) finishTranscoding(&lineTranscoder, storeCharacter, &line);
    bytes[line.length] = '\0';
    return line.cut;
}

int32_t readConsoleKey() {
    enterKeyMode();
    if (!readsTerminal) {
        int32_t byte = nextByte();
        return byte == END_OF_INPUT ? KEY_END_OF_INPUT : byte;
    }
    if (pendingCount() <= 0 && !readMore()) return KEY_END_OF_INPUT;
    int32_t length = 0;
    for (;;) {
        bool moreMayCome = !inputEnded && pendingCount() < INPUT_CHUNK;
        length = measureKey(pending + pendingStart, pendingCount(), terminalCharset, moreMayCome);
        if (length > 0) break;
        if (!readMoreWithin(KEY_REST_TIMEOUT_MS)) {
            length = measureKey(pending + pendingStart, pendingCount(), terminalCharset, false);
            break;
        }
    }
    int32_t key = length == 1 ? pending[pendingStart] : KEY_OTHER;
    pendingStart += length;
    return key;
}
