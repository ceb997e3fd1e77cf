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
