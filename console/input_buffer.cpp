#include "console/input_buffer.h"

#include <string.h>

#include "console/console.h"

namespace {

constexpr int32_t INPUT_CHUNK = 4096;
constexpr int32_t END_OF_INPUT = -1;

unsigned char pending[INPUT_CHUNK];
int32_t pendingStart;
int32_t pendingEnd;
bool inputEnded;

// The next byte of stdin (0 to 255), or END_OF_INPUT.
int32_t nextByte() {
    if (pendingInputCount() <= 0 && !readMoreInput()) return END_OF_INPUT;
    return pending[pendingStart++];
}

}  // namespace

bool readMoreInput() {
    if (pendingStart > 0) {
        memmove(pending, pending + pendingStart, static_cast<size_t>(pendingInputCount()));
        pendingEnd -= pendingStart;
        pendingStart = 0;
    }
    if (inputEnded || pendingEnd >= INPUT_CHUNK) return false;
    int32_t count = readStdin(pending + pendingEnd, INPUT_CHUNK - pendingEnd);
    if (count <= 0) {
        inputEnded = true;
        return false;
    }
    pendingEnd += count;
    return true;
}

const unsigned char* pendingInput() { return pending + pendingStart; }

int32_t pendingInputCount() { return pendingEnd - pendingStart; }

void consumeInput(int32_t count) { pendingStart += count; }

bool inputHasEnded() { return inputEnded; }

bool inputBufferIsFull() { return pendingInputCount() >= INPUT_CHUNK; }

void endInput() { inputEnded = true; }

void restartInput() {
    pendingStart = 0;
    pendingEnd = 0;
    inputEnded = false;
}

void readLineBytes(LineStore* line, StoreLineByte store) {
    // A CR is held back one byte, since one directly before the newline is
    // not part of the line.
    bool heldCarriageReturn = false;
    int32_t byte = nextByte();
    for (; byte != END_OF_INPUT && byte != '\n'; byte = nextByte()) {
        if (heldCarriageReturn) store(line, '\r');
        heldCarriageReturn = byte == '\r';
        if (!heldCarriageReturn) store(line, static_cast<unsigned char>(byte));
    }
    if (heldCarriageReturn && byte == END_OF_INPUT) store(line, '\r');
}

void readUnconvertedLine(LineStore* line) {
    static const unsigned char CARRIAGE_RETURN = '\r';
    // A CR at the end of a block may stand just before the newline that
    // starts the next one, so it is held back until the next byte is known.
    bool heldCarriageReturn = false;
    while (pendingInputCount() > 0 || readMoreInput()) {
        const unsigned char* block = pendingInput();
        int32_t count = pendingInputCount();
        const unsigned char* newline =
            static_cast<const unsigned char*>(memchr(block, '\n', static_cast<size_t>(count)));
        int32_t length = newline == nullptr ? count : static_cast<int32_t>(newline - block);
        if (heldCarriageReturn && length > 0) storeBytes(line, &CARRIAGE_RETURN, 1);
        heldCarriageReturn = length > 0 && block[length - 1] == '\r';
        storeBytes(line, block, heldCarriageReturn ? length - 1 : length);
        if (newline != nullptr) {
            consumeInput(length + 1);
            return;
        }
        consumeInput(length);
    }
    if (heldCarriageReturn) storeBytes(line, &CARRIAGE_RETURN, 1);
}

int32_t readByteKey() {
    int32_t byte = nextByte();
    return byte == END_OF_INPUT ? KEY_END_OF_INPUT : byte;
}
