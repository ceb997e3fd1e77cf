// Internal to the evaluator.
// The operations on the evaluation stack. They keep its invariant: every slot
// from stackCount on is all-zero. They are the evaluator's innermost steps,
// defined here so that every caller gets them inline.
//
// They check no index: the structure keeps every one inside the table. Every
// token walked pushes at most one entry and nothing else grows the stack, and
// evaluateTokens stops the walk before the stack could be full (see there);
// each operation below states what its callers guarantee.
#pragma once

#include <stdint.h>

#include "common/tables.h"
#include "common/token.h"

// A scan's whole token table can be walked with one push per token.
static_assert(MAX_STACK >= MAX_TOKENS, "the stack must hold one entry per token");

// The stack is not full.
inline void pushEntry(Token entry) {
    stack[stackCount] = entry;
    stackCount++;
}

inline void pushNumber(int32_t value) { pushEntry(Token{TOKEN_NUMBER, value, NO_SYMBOL}); }

inline void pushOperator(char symbol) { pushEntry(Token{TOKEN_OPERATOR, 0, symbol}); }

// Copies the top entry out and clears its slot. The stack is not empty.
inline Token popTop() {
    stackCount--;
    Token top = stack[stackCount];
    stack[stackCount] = Token{};
    return top;
}

// Overwrites the top entry with a number. The stack is not empty.
inline void replaceTop(int32_t value) { stack[stackCount - 1] = Token{TOKEN_NUMBER, value, NO_SYMBOL}; }

// The entry `depth` places below the top (0 is the top). The stack holds
// more than `depth` entries.
inline const Token& entryBelowTop(int32_t depth) { return stack[stackCount - 1 - depth]; }
