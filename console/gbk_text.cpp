#include "console/gbk_text.h"

namespace {

bool isDigit(unsigned char byte) { return inRange(byte, '0', '9'); }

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

int32_t measureGbkCharacter(const unsigned char* bytes, int32_t available, bool moreMayCome) {
    if (available <= 0) return 0;
    if (!isGbkLead(bytes[0])) return 1;
    if (available < 2) return cutShort(available, moreMayCome);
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
