/*
 * Feeds text byte by byte through the caller's held character and passes on each one completed,
 * rewritten where a terminal would act on it.
 */
#include "console/posix/visible.h"

#include "console/control_bytes.h"
#include "console/gbk_bytes.h"
#include "console/posix/keys.h"

namespace {

void emitVisibly(const unsigned char* character, int32_t length, EmitBytes emit, void* context) {
    unsigned char first = character[0];
    if (length == 1 && isControlByte(first)) {
        // These two bytes live on the stack, so emit must use or copy them before it returns.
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
    for (size_t i = 0; i < length; i++) {
        holdGbkByte(&text->held, static_cast<unsigned char>(bytes[i]));
        // With true, a lead byte ending this call stays held, so one VisibleText must serve the
        // whole text.
        takeWholeGbk(&text->held, true, [emit, context](const unsigned char* character, int32_t measured) {
            emitVisibly(character, measured, emit, context);
        });
    }
}
