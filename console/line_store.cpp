/*
 * Fills a caller's buffer with one line: startLine sets it up empty, the store functions append
 * until something does not fit, and finishLine writes the zero for which every store leaves one
 * byte free.
 */
#include "console/line_store.h"

#include <string.h>

LineStore startLine(char* bytes, int32_t capacity) { return LineStore{bytes, capacity, 0, false}; }

void storeCharacter(LineStore* line, const char* character, size_t length) {
    if (!line->cut && fitsInLine(line, length)) {
        memcpy(line->bytes + line->length, character, length);
        line->length += static_cast<int32_t>(length);
    } else {
        line->cut = true;
    }
}

// With capacity 8 and length 5 the room is 2: four bytes store two and cut the line, two fill it
// exactly uncut.
void storeBytes(LineStore* line, const unsigned char* bytes, int32_t count) {
    if (line->cut || count <= 0) return;
    int32_t room = line->capacity - 1 - line->length;
    int32_t stored = count < room ? count : room;
    memcpy(line->bytes + line->length, bytes, static_cast<size_t>(stored));
    line->length += stored;
    line->cut = stored < count;
}

void storeWholeCharacters(LineStore* line, HeldGbk* held, bool moreMayCome) {
    takeWholeGbk(held, moreMayCome, [line](const unsigned char* character, int32_t length) {
        storeCharacter(line, reinterpret_cast<const char*>(character), static_cast<size_t>(length));
    });
}

bool finishLine(LineStore* line) {
    line->bytes[line->length] = '\0';
    return line->cut;
}
