// The shared tables: the only place where the front end, the scanner and the
// evaluator meet. All are zero when the program starts and live for the whole run.
#pragma once

#include "common/notice.h"
#include "common/token.h"

// The line as read, with its terminating zero byte. Written only by the front end.
extern char inputLine[MAX_LINE];

// The token table. Written only by the scanner: tokens[0] to tokens[tokenCount-1]
// in line order, every entry from tokenCount on all-zero. The evaluator reads no
// entry past the last token: a '*' or '/' that ends the table takes the number 0
// of a cleared entry, as if it had read the one after it.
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

// The most notices one scan and evaluation can record: the scanner's one for
// a token table that overflows; for each token walked at most three (a ')'
// can find a broken window, which says so twice, then divide by zero in the
// check after it); and two at the end of input, where a broken window can end
// the last reduction. The worst line known, 511 times ')', records 512;
// tests/evaluator_test.cpp checks that the record keeps every notice of it
// and of its like.
constexpr int32_t MAX_NOTICES = 1 + 3 * MAX_TOKENS + 2;

// What the scanner and the evaluator have to say, in the order they said it.
// The scanner starts the record afresh; the front end writes it out before
// the results. Neither the scanner nor the evaluator writes anything itself.
extern NoticeKind notices[MAX_NOTICES];
extern int32_t noticeCount;

// Appends a notice. A record already full (a token table evaluated again and
// again with no scan between) keeps what it has.
void recordNotice(NoticeKind notice);
