// The expression scanner: turns inputLine into the token table.
#pragma once

#include <stdint.h>

// Clears the token table in full, then fills it from all MAX_LINE bytes of
// inputLine: one token per number and per operator or bracket, every bracket
// kind folded into '(' and ')', a 0 inserted before a minus sign at the very
// start or right after an opening bracket, every other byte dropped. A line
// that yields more than MAX_TOKENS tokens keeps the first MAX_TOKENS and
// records NOTICE_TOO_LONG once. Starts the notice record afresh; leaves the
// evaluation stack alone. Returns tokenCount.
int32_t scanExpression();
