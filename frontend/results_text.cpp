/*
 * Builds output text piece by piece, each append writing at bytes + length and moving length on.
 * The order of the calls is therefore the order of the text. No terminating zero is written, so a
 * reader of the buffer needs length too.
 */
#include "frontend/results_text.h"

#include <charconv>

void appendBytes(ResultsText* text, const char* bytes, size_t length) {
    memcpy(text->bytes + text->length, bytes, length);
    text->length += static_cast<int32_t>(length);
}

void appendText(ResultsText* text, const char* zeroEnded) { appendBytes(text, zeroEnded, strlen(zeroEnded)); }

void appendNumber(ResultsText* text, int32_t value) {
    // No error check is needed: the longest value, -2147483648, takes exactly the 11 bytes
    // offered. The returned end gives the length, so -50 adds 3.
    char* start = text->bytes + text->length;
    text->length += static_cast<int32_t>(std::to_chars(start, start + MAX_NUMBER_TEXT, value).ptr - start);
}

void appendNotices(ResultsText* text, bool lineCut) {
    if (lineCut) appendText(text, NOTICE_TEXTS[NOTICE_TOO_LONG]);
    for (int32_t i = 0; i < noticeCount; i++) appendText(text, NOTICE_TEXTS[notices[i]]);
}

void appendInputLine(ResultsText* text) {
    appendText(text, LABEL_INPUT_LINE);
    // Null when no byte is zero; the whole array is then the line.
    const char* end = static_cast<const char*>(memchr(inputLine, 0, sizeof inputLine));
    appendBytes(text, inputLine, end == nullptr ? sizeof inputLine : static_cast<size_t>(end - inputLine));
    appendText(text, "\n");
}

void appendProcessedExpression(ResultsText* text) {
    appendText(text, LABEL_PROCESSED);
    for (int32_t i = 0; i < filledTokenCount(); i++) {
        if (tokens[i].kind == TOKEN_NUMBER) {
            appendNumber(text, tokens[i].value);
        } else {
            appendBytes(text, &tokens[i].symbol, 1);
        }
    }
}

void appendResult(ResultsText* text) {
    appendText(text, LABEL_RESULT);
    appendNumber(text, result);
    appendText(text, PROMPT_FINISH);
}
