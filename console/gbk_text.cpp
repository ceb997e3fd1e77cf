/*
 * Cuts GBK and GB18030 text into characters and makes them visible. showVisibly feeds bytes one at
 * a time through the caller's held state and hands measured characters to emitVisibly, while
 * shownColumns walks a whole text with measureGbkCharacter to count its width.
 */
#include "console/gbk_text.h"

#include "common/byte_classes.h"
#include "console/console.h"

namespace {

// The second byte of a character of two.
bool isGbkTrail(unsigned char byte) { return inRange(byte, 0x40, 0xfe) && byte != DEL; }

void emitVisibly(const unsigned char* character, int32_t length, EmitBytes emit, void* context) {
    unsigned char first = character[0];
    if (length == 1 && isControlByte(first)) {
        char caret[2] = {'^', caretLetter(first)};
        emit(caret, sizeof caret, context);
    } else if (length == 1 && isGbkLead(first)) {
        // A lead byte measured as 1 has no valid partner; sent raw, it could swallow the byte
        // after it.
        emit("?", 1, context);
    } else {
        emit(reinterpret_cast<const char*>(character), static_cast<size_t>(length), context);
    }
}

}  // namespace

bool isControlByte(unsigned char byte) { return (byte < 0x20 && byte != '\n') || byte == DEL; }

char caretLetter(unsigned char control) {
    return static_cast<char>(control == DEL ? '?' : control + 0x40);
}

int32_t measureGbkCharacter(const unsigned char* bytes, int32_t available, bool moreMayCome) {
    if (available <= 0) return 0;
    if (!isGbkLead(bytes[0])) return 1;
    if (available < 2) return cutShort(available, moreMayCome);
    // A digit here can only continue a four-byte character: 81 30 81 30 measures 4, but 81 30 41
    // measures 1, leaving the digit to be read on its own.
    if (!isDigit(bytes[1])) return isGbkTrail(bytes[1]) ? 2 : 1;
    if (available < 3) return cutShort(available, moreMayCome);
    if (!isGbkLead(bytes[2])) return 1;
    if (available < 4) return cutShort(available, moreMayCome);
    return isDigit(bytes[3]) ? 4 : 1;
}

void showVisibly(VisibleText* text, const char* bytes, size_t length, EmitBytes emit, void* context) {
    for (size_t i = 0; i < length; i++) {
        holdGbkByte(&text->held, static_cast<unsigned char>(bytes[i]));
        takeWholeGbk(&text->held, true, [emit, context](const unsigned char* character, int32_t measured) {
            emitVisibly(character, measured, emit, context);
        });
    }
}

int32_t shownColumns(const char* text, int32_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    int32_t columns = 0;
    for (int32_t i = 0; i < length;) {
        int32_t character = measureGbkCharacter(bytes + i, length - i, false);
        // A stray lead byte counts one column, matching the '?' emitVisibly writes for it.
        columns += character > 1 || isControlByte(bytes[i]) ? 2 : 1;
        i += character;
    }
    return columns;
}
