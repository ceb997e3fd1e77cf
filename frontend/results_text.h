// Internal to the front end: the texts it writes, built in one fixed buffer
// whose capacity holds the longest of them, so that no append needs to check
// for room.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "common/messages.h"
#include "common/tables.h"

// The length of a text constant, without its terminating zero.
template <int32_t size>
constexpr int32_t textLength(const char (&)[size]) {
    return size - 1;
}

// The longest number text.
constexpr int32_t MAX_NUMBER_TEXT = textLength("-2147483648");
static_assert(INT32_MIN == -2147483647 - 1, "the longest number text is that of INT32_MIN");

// The longest notice text.
constexpr int32_t longestNoticeText() {
    size_t longest = 0;
    for (const char* text : NOTICE_TEXTS) longest = std::max(longest, std::char_traits<char>::length(text));
    return static_cast<int32_t>(longest);
}
constexpr int32_t MAX_NOTICE_TEXT = longestNoticeText();

// The longest text: everything the dialogue writes after the line is read,
// the line's own notice and a full record of notices, a full line and a full
// token table of the longest numbers. Every other text is shorter.
constexpr int32_t RESULTS_CAPACITY =
    (1 + MAX_NOTICES) * MAX_NOTICE_TEXT + textLength(LABEL_INPUT_LINE) + MAX_LINE + 1 +
    textLength(LABEL_PROCESSED) + MAX_TOKENS * MAX_NUMBER_TEXT + textLength(LABEL_RESULT) +
    MAX_NUMBER_TEXT + textLength(PROMPT_FINISH);

struct ResultsText {
    char bytes[RESULTS_CAPACITY];
    int32_t length;
};

void appendBytes(ResultsText* text, const char* bytes, size_t length);

// A text up to its terminating zero.
void appendText(ResultsText* text, const char* zeroEnded);

void appendNumber(ResultsText* text, int32_t value);

// A silently cut expression would give a wrong result as if it were right,
// so the line's own notice comes first, then those of the scan and the
// evaluation in the order they were given.
void appendNotices(ResultsText* text, bool lineCut);

// The three results of the dialogue: the line as typed, up to its first zero
// byte, on a line of its own; the token table as the evaluator read it, with
// nothing between the tokens; the value, and the instruction to press R.
void appendInputLine(ResultsText* text);
void appendProcessedExpression(ResultsText* text);
void appendResult(ResultsText* text);
