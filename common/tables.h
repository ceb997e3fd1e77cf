// The shared tables: the only place where the front end, the scanner and the
// evaluator meet. All are zero when the program starts and live for the whole run.
#pragma once

#include "common/token.h"

// The line as read, with its terminating zero byte. Written only by the front end.
extern char inputLine[MAX_LINE];

// The token table. Written only by the scanner: tokens[0] to tokens[tokenCount-1]
// in line order, every entry from tokenCount on all-zero. The evaluator relies on
// that zero entry after the last token.
extern Token tokens[MAX_TOKENS];
extern int32_t tokenCount;

// How many entries of the token table its readers take as tokens: tokenCount,
// kept within the table whatever it holds.
inline int32_t filledTokenCount() {
    return tokenCount < 0 ? 0 : tokenCount < MAX_TOKENS ? tokenCount : MAX_TOKENS;
}

// The evaluation stack, stack[0] at the bottom. Every slot from stackCount on is
// all-zero. The scanner clears it; only the evaluator works on it.
extern Token stack[MAX_STACK];
extern int32_t stackCount;

// The value of the expression, set by the evaluator and printed by the front end.
extern int32_t result;

// The most notices one scan and evaluation can give: the scanner's one for a
// token table that overflows, at most three for each token walked (a ')' can
// find a broken window, which says so twice, then divide by zero in the
// check after it), and two at the end of input.
constexpr int32_t NOTICES_OF_A_SCAN = 1;
constexpr int32_t MOST_NOTICES_OF_A_TOKEN = 3;
constexpr int32_t NOTICES_AT_END_OF_INPUT = 2;
constexpr int32_t MAX_NOTICES =
    NOTICES_OF_A_SCAN + MOST_NOTICES_OF_A_TOKEN * MAX_TOKENS + NOTICES_AT_END_OF_INPUT;

// What the scanner and the evaluator have to say, in the order they said it:
// each entry is one of the notice texts of common/messages.h. The scanner
// starts the record afresh; the front end writes it out before the results.
// Neither the scanner nor the evaluator writes anything itself.
extern const char* notices[MAX_NOTICES];
extern int32_t noticeCount;

// Appends a notice. A record already full (tables left in a state no scan
// leaves, evaluated again and again) keeps what it has.
inline void recordNotice(const char* text) {
    if (noticeCount >= 0 && noticeCount < MAX_NOTICES) notices[noticeCount++] = text;
}
