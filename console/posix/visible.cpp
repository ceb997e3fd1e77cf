#include "console/posix/visible.h"

#include <string.h>

#include "console/control_bytes.h"
#include "console/gbk_bytes.h"
#include "console/posix/keys.h"

namespace {

void emitVisibly(const unsigned char* character, int32_t length, EmitBytes emit, void* context) {
    unsigned char first = character[0];
    if (length == 1 && isControlByte(first)) {
        char caret[2] = {'^', caretLetter(first)};
        emit(caret, sizeof caret, context);
    } else if (length == 1 && isGbkLead(first)) {
        emit("?", 1, context);
    } else {
        emit(reinterpret_cast<const char*>(character), static_cast<size_t>(length), context);
    }
}

}  // namespace

void showVisibly(VisibleText* text, const char* bytes, size_t length, EmitBytes emit,
                 void* context) {
    static_assert(sizeof text->held >= 4, "a GB18030 character has four bytes");
    for (size_t i = 0; i < length; i++) {
        text->held[text->heldLength] = static_cast<unsigned char>(bytes[i]);
        text->heldLength++;
        // A character is at most four bytes, so the held bytes never fill up:
        // with four of them, the measure always finds the first character.
        for (int32_t measured; text->heldLength > 0 &&
                               (measured = measureCharacter(text->held, text->heldLength,
                                                            CHARSET_GBK, true)) > 0;) {
            emitVisibly(text->held, measured, emit, context);
            text->heldLength -= measured;
            memmove(text->held, text->held + measured, static_cast<size_t>(text->heldLength));
        }
    }
}
