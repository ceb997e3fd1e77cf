// Internal to the evaluator.
// The operations on the evaluation stack. They keep its invariant: every slot
// from stackCount on is all-zero. They are the evaluator's innermost steps,
// defined here so that every caller gets them inline.
#pragma once

#include <stdint.h>

#include "common/tables.h"
#include "common/token.h"

// The stack never holds more entries than tokens have been walked, so a push
// cannot overflow a table as large as the token table; the pushes still refuse
// a full stack so that no index can leave the table.
static_assert(MAX_STACK >= MAX_TOKENS, "the stack holds at most one entry per token walked");

inline void pushEntry(Token entry) {
    if (stackCount < 0 || stackCount >= MAX_STACK) return;
    stack[stackCount] = entry;
    stackCount++;
}

inline void pushNumber(int32_t value) { pushEntry(Token{TOKEN_NUMBER, value, NO_SYMBOL}); }

inline void pushOperator(char symbol) { pushEntry(Token{TOKEN_OPERATOR, 0, symbol}); }

// Copies the top entry out and clears its slot. On an empty stack it returns
// the number 0 and changes nothing.
inline Token popTop() {
    if (stackCount <= 0 || stackCount > MAX_STACK) return Token{};
    stackCount--;
    Token top = stack[stackCount];
    stack[stackCount] = Token{};
    return top;
}

// Overwrites the top entry with a number; does nothing on an empty stack.
inline void replaceTop(int32_t value) {
    if (stackCount <= 0 || stackCount > MAX_STACK) return;
    stack[stackCount - 1] = Token{TOKEN_NUMBER, value, NO_SYMBOL};
}

// The entry `depth` places below the top (0 is the top), or the number 0 when
// the stack is not that deep.
inline Token entryBelowTop(int32_t depth) {
    if (depth < 0 || depth >= stackCount || stackCount > MAX_STACK) return Token{};
    return stack[stackCount - 1 - depth];
}
