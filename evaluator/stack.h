// Internal to the evaluator.
// The operations on the evaluation stack. They keep its invariant: every slot
// from the count on is all-zero. They are the evaluator's innermost steps,
// defined here so that every caller gets them inline.
//
// They work on a StackCursor, which the walk keeps in a register in place of
// stackCount: an int32_t field of a Token could be stackCount as far as the
// compiler can tell, so a count read from the global would be read again
// after every store into the stack. The cursor points at the free slot above
// the top, so no operation scales an index. The invariant holds from the
// cursor on after every step; whoever opens a cursor writes the count back
// with closeStack when it is done, before anything else reads the stack.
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

struct StackCursor {
    Token* next;  // the free slot above the top: stack + the count
};

inline StackCursor openStack() { return StackCursor{stack + stackCount}; }

// How many entries the stack holds.
inline int32_t entryCount(const StackCursor& cursor) {
    return static_cast<int32_t>(cursor.next - stack);
}

inline void closeStack(const StackCursor& cursor) { stackCount = entryCount(cursor); }

// Whether the stack holds more than `entries` entries, 0 to MAX_STACK.
inline bool holdsMoreThan(const StackCursor& cursor, int32_t entries) {
    return cursor.next > stack + entries;
}

// The stack is not full. The free slot is all-zero, as every slot from the
// cursor on, so a push writes only the fields that are not zero: a number's
// value, an operator's kind and symbol.
inline void pushNumber(StackCursor* cursor, int32_t value) {
    cursor->next->value = value;
    cursor->next++;
}

inline void pushOperator(StackCursor* cursor, char symbol) {
    cursor->next->kind = TOKEN_OPERATOR;
    cursor->next->symbol = symbol;
    cursor->next++;
}

// Copies the top entry out and clears its slot. The stack is not empty.
inline Token popTop(StackCursor* cursor) {
    cursor->next--;
    Token top = *cursor->next;
    *cursor->next = Token{};
    return top;
}

// Overwrites the top entry with a number. The stack is not empty.
inline void replaceTop(const StackCursor& cursor, int32_t value) {
    cursor.next[-1] = Token{TOKEN_NUMBER, value, NO_SYMBOL};
}

// The entry `depth` places below the top (0 is the top). The stack holds
// more than `depth` entries.
inline const Token& entryBelowTop(const StackCursor& cursor, int32_t depth) {
    return cursor.next[-1 - depth];
}
