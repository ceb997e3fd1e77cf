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
// all-zero. Only the evaluator works on it, and clears it before each walk.
extern Token stack[MAX_STACK];
extern int32_t stackCount;

// The value of the expression, set by the evaluator and printed by the front end.
extern int32_t result;

// The most notices one scan and evaluation can give: the scanner's one for a
// token table that overflows, at most three for each token walked (a ')' can
// find a broken window, which says so twice, then divide by zero in the
// check after it), and two at the end of input. The scanner and the evaluator
// each check, beside the code that records them, that they stay within these.
constexpr int32_t NOTICES_OF_A_SCAN = 1;
constexpr int32_t MOST_NOTICES_OF_A_TOKEN = 3;
constexpr int32_t NOTICES_AT_END_OF_INPUT = 2;
constexpr int32_t MAX_NOTICES =
    NOTICES_OF_A_SCAN + MOST_NOTICES_OF_A_TOKEN * MAX_TOKENS + NOTICES_AT_END_OF_INPUT;

// One notice as recorded: one of the notice texts of common/messages.h and
// its length, so that writing it out needs no strlen.
struct Notice {
    const char* text;
    int32_t length;
};

// What the scanner and the evaluator have to say, in the order they said it.
// The scanner starts the record afresh; the front end writes it out before
// the results. Neither the scanner nor the evaluator writes anything itself.
extern Notice notices[MAX_NOTICES];
extern int32_t noticeCount;

// Appends a notice, one of the text constants. A record already full (a token
// table evaluated again and again with no scan between) keeps what it has.
template <int32_t size>
void recordNotice(const char (&text)[size]) {
    if (noticeCount >= 0 && noticeCount < MAX_NOTICES) notices[noticeCount++] = Notice{text, size - 1};
}
