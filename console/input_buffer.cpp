#include "console/input_buffer.h"

#include <string.h>

#include "console/console.h"
#include "console/platform.h"

namespace {

constexpr int32_t INPUT_CHUNK = 4096;

unsigned char pending[INPUT_CHUNK];
int32_t pendingStart;
int32_t pendingEnd;
bool inputEnded;

}  // namespace

bool readMoreInput() {
    if (pendingStart > 0) {
        // Checked, though never negative: the fortified memmove cannot tell.
        int32_t kept = pendingInputCount();
        if (kept > 0) memmove(pending, pending + pendingStart, static_cast<size_t>(kept));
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

bool moreInputMayCome() { return !inputEnded && pendingInputCount() < INPUT_CHUNK; }

void endInput() { inputEnded = true; }

void restartInput() {
    pendingStart = 0;
    pendingEnd = 0;
    inputEnded = false;
}

namespace {

// Reads one line up to its newline or the end of input, a block at a time,
// and hands its bytes to `store` in pieces, all but the newline and a CR
// directly before it. A CR at the end of a block may stand just before the
// newline that starts the next one, so it is held back until the next byte
// is known.
template <typename StorePiece>
void readLineInPieces(LineStore* line, StorePiece store) {
    static const unsigned char CARRIAGE_RETURN = '\r';
    bool heldCarriageReturn = false;
    while (pendingInputCount() > 0 || readMoreInput()) {
        const unsigned char* block = pendingInput();
        int32_t count = pendingInputCount();
        const unsigned char* newline =
            static_cast<const unsigned char*>(memchr(block, '\n', static_cast<size_t>(count)));
        int32_t length = newline == nullptr ? count : static_cast<int32_t>(newline - block);
        if (heldCarriageReturn && length > 0) store(line, &CARRIAGE_RETURN, 1);
        heldCarriageReturn = length > 0 && block[length - 1] == '\r';
        store(line, block, heldCarriageReturn ? length - 1 : length);
        if (newline != nullptr) {
            consumeInput(length + 1);
            return;
        }
        consumeInput(length);
    }
    if (heldCarriageReturn) store(line, &CARRIAGE_RETURN, 1);
}

}  // namespace

void readLineBytes(LineStore* line, StoreLineByte store) {
    readLineInPieces(line, [store](LineStore* into, const unsigned char* bytes, int32_t count) {
        for (int32_t i = 0; i < count; i++) store(into, bytes[i]);
    });
}

void readUnconvertedLine(LineStore* line) { readLineInPieces(line, storeBytes); }

int32_t readByteKey() {
    if (pendingInputCount() <= 0 && !readMoreInput()) return KEY_END_OF_INPUT;
    return pending[pendingStart++];
}
