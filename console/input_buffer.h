// Internal to the console layer: stdin as one buffer of bytes. The line and
// the keys after it come from this one buffer, as a console's input buffer
// holds them: keys typed ahead, or a pipe that holds the line and the keys at
// once, lose nothing between the two.
#pragma once

#include <stdint.h>

#include "console/line_store.h"

// Supplied by each platform: reads at most `capacity` bytes of stdin into
// `into`, waiting until some arrive. Returns how many, or 0 once stdin has
// ended. A read that fails ends the program: the console is handed back and
// the reason said on stderr.
int32_t readStdin(unsigned char* into, int32_t capacity);

// Reads once more into the free end of the buffer; false at end of input.
// Once stdin has ended it stays ended.
bool readMoreInput();

const unsigned char* pendingInput();
int32_t pendingInputCount();
void consumeInput(int32_t count);
bool inputHasEnded();

// Whether more bytes may still be read after those pending: stdin has not
// ended and the buffer has room for them.
bool moreInputMayCome();

// From now on stdin counts as ended, as when the user ends it at the start of
// a line; the bytes already read are still there to be consumed.
void endInput();

// Forgets every byte read and whether stdin has ended, as at the program's
// start, so that a new stdin can be read in the same process (the fuzzer
// feeds one after another).
void restartInput();

// Receives one byte of the line as read; the platform decides how it is
// stored (as it is, or converted into GBK).
using StoreLineByte = void (*)(LineStore* line, unsigned char byte);

// Reads the bytes of one line up to its newline or the end of input, a block
// at a time, and hands each to `store`, except the newline and a CR directly
// before it.
void readLineBytes(LineStore* line, StoreLineByte store);

// For a stdin that is not a console: reads one line as readLineBytes does and
// stores its bytes as they are, a block at a time.
void readUnconvertedLine(LineStore* line);

// For a stdin that is not a console: each byte is one key (0 to 255), or
// KEY_END_OF_INPUT.
int32_t readByteKey();
