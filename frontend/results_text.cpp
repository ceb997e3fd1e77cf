#include "frontend/results_text.h"

#include <string.h>

#include <charconv>

void appendBytes(ResultsText* text, const char* bytes, size_t length) {
    memcpy(text->bytes + text->length, bytes, length);
    text->length += static_cast<int32_t>(length);
}

void appendText(ResultsText* text, const char* zeroEnded) {
    appendBytes(text, zeroEnded, strlen(zeroEnded));
}

void appendNumber(ResultsText* text, int32_t value) {
    char* start = text->bytes + text->length;
    text->length += static_cast<int32_t>(std::to_chars(start, start + MAX_NUMBER_TEXT, value).ptr - start);
}

void appendNotices(ResultsText* text, bool lineCut) {
    if (lineCut) appendText(text, NOTICE_TOO_LONG);
    for (int32_t i = 0; i < noticeCount; i++) appendText(text, notices[i]);
}
