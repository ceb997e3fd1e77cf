// Internal to the console layer: the bounded store of the line, filled the
// same way on every platform.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "console/gbk_text.h"

// The line being read, filled up to its capacity less the terminating zero.
// Once a character does not fit, the line is cut there and the rest dropped,
// so that a cut line never ends in part of a character.
struct LineStore {
    char* bytes;
    int32_t capacity;  // of bytes, the terminating zero included
    int32_t length;
    bool cut;
};

LineStore startLine(char* bytes, int32_t capacity);

// Whether `length` more bytes still fit before the terminating zero.
inline bool fitsInLine(const LineStore* line, size_t length) {
    return static_cast<size_t>(line->capacity - 1 - line->length) >= length;
}

// Appends one whole character (its GBK bytes) if it still fits; otherwise
// marks the line cut, and nothing more is stored.
void storeCharacter(LineStore* line, const char* character, size_t length);

// Appends bytes that are characters of one byte each, as many as still fit;
// once one does not fit, marks the line cut, and nothing more is stored.
void storeBytes(LineStore* line, const unsigned char* bytes, int32_t count);

// Stores every whole character the held GBK bytes begin with, as it is;
// without moreMayCome, whatever is held counts as characters of their own.
void storeWholeCharacters(LineStore* line, HeldGbk* held, bool moreMayCome);

// Ends the line with its zero byte; returns whether it was cut.
bool finishLine(LineStore* line);
