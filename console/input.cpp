// Reading from stdin. The line and the keys after it come from one buffer, as
// a console's input buffer holds them: keys typed ahead, or a pipe that holds
// the line and the keys at once, lose nothing between the two.
#include <errno.h>
#include <unistd.h>

#include "console/console.h"
#include "console/terminal.h"

namespace {

constexpr int32_t INPUT_CHUNK = 4096;
constexpr int32_t END_OF_INPUT = -1;

unsigned char pending[INPUT_CHUNK];
int32_t pendingStart;
int32_t pendingEnd;
bool inputEnded;  // once stdin ends, it stays ended

bool refill() {
    while (!inputEnded) {
        ssize_t count = read(STDIN_FILENO, pending, sizeof pending);
        if (count > 0) {
            pendingStart = 0;
            pendingEnd = static_cast<int32_t>(count);
            return true;
        }
        // A terminal that goes away reads as an error or as end of input.
        if (count == 0 || errno != EINTR) inputEnded = true;
    }
    return false;
}

// The next byte of stdin (0 to 255), or END_OF_INPUT.
int32_t nextByte() {
    if (pendingStart >= pendingEnd && !refill()) return END_OF_INPUT;
    return pending[pendingStart++];
}

// The line being read, filled up to its capacity; what does not fit is counted
// as cut and dropped.
struct LineBuffer {
    char* bytes;
    int32_t capacity;
    int32_t length;
    bool cut;
};

void storeByte(LineBuffer* line, unsigned char byte) {
    if (line->length < line->capacity - 1) {
        line->bytes[line->length] = static_cast<char>(byte);
        line->length++;
    } else {
        line->cut = true;
    }
}

}  // namespace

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
    bytes[line.length] = '\0';
    return line.cut;
}

int32_t readConsoleKey() {
    enterKeyMode();
    int32_t byte = nextByte();
    return byte == END_OF_INPUT ? KEY_END_OF_INPUT : byte;
}
