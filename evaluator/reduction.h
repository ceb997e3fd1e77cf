// Internal to the evaluator.
// The additive reduction: collapses a chain of numbers joined by '+' and '-'
// from the top of the stack downwards, two operators at a time. It serves the
// end of input and, stopping at the nearest '(', every closing bracket.
#pragma once

#include <stdint.h>

#include "common/token.h"
#include "common/wrap32.h"
#include "evaluator/stack.h"

constexpr int32_t WINDOW_SIZE = 4;

// The working state of one reduction; each reduction starts from all-zero.
struct Reduction {
    // w0 to w3 in the order they were popped: w0 was the top, w3 lay deepest.
    // A window step leaves its number in w0 and w3's symbol in w1.
    Token window[WINDOW_SIZE];
    int32_t windowCount;   // 0 to WINDOW_SIZE
    int32_t lastCombined;  // the combined value of the last window step
};

// Records the malformed-expression notice `times` times.
void reportMalformed(int32_t times);

// The window step, defined here so that both reductions, at a closing bracket
// and at the end of input, run it inline.
inline bool isNumber(const Token& entry) { return entry.kind == TOKEN_NUMBER; }

inline bool isAdditive(const Token& entry) {
    return entry.kind == TOKEN_OPERATOR && (entry.symbol == '+' || entry.symbol == '-');
}

// X w3 w2 w1 w0 equals X w3 (w2 +/- w0): w0 is added when w1 has the sign of
// w3 and subtracted when it has the other, since a '-' in w3 turns w1 around.
inline int32_t combineTail(const Token& w3, const Token& w2, const Token& w1, const Token& w0) {
    if (w1.symbol == w3.symbol) return add32(w2.value, w0.value);
    return sub32(w2.value, w0.value);
}

// The window after a step: w3's symbol on an operator entry and, above it,
// the number, as if both had been pushed back and popped again at once.
inline void keepInWindow(Reduction* reduction, char symbol, int32_t value) {
    reduction->window[0] = Token{TOKEN_NUMBER, value, NO_SYMBOL};
    reduction->window[1] = Token{TOKEN_OPERATOR, 0, symbol};
    reduction->windowCount = 2;
}

static_assert(WINDOW_SIZE == 4, "a window step reads w0 to w3");

// Run when the window is full. For the tail X w3 w2 w1 w0 of a chain it
// leaves w3 and a number such that X w3 number means the same as the first
// two entries of the window. Returns false, with the four entries lost and
// the window empty, when the window is no such tail; the caller reports that.
inline bool runWindowStep(Reduction* reduction) {
    const Token& w0 = reduction->window[0];
    const Token& w1 = reduction->window[1];
    const Token& w2 = reduction->window[2];
    const Token& w3 = reduction->window[3];
    if (isNumber(w3)) {
        // Only numbers side by side in a malformed line get here. The window
        // is dropped and the last combined value stands in for it, carried by
        // an operator entry with no symbol, so that the reduction goes on
        // without a notice.
        keepInWindow(reduction, NO_SYMBOL, reduction->lastCombined);
        return true;
    }
    if (!isAdditive(w3) || !isAdditive(w1) || !isNumber(w2) || !isNumber(w0)) {
        reduction->windowCount = 0;
        return false;
    }
    reduction->lastCombined = combineTail(w3, w2, w1, w0);
    keepInWindow(reduction, w3.symbol, reduction->lastCombined);
    return true;
}

// Run when the window is full: the window step, or, when it fails, the
// malformed-expression notice twice. Returns whether the reduction goes on.
inline bool stepFullWindow(Reduction* reduction) {
    if (runWindowStep(reduction)) return true;
    reportMalformed(2);
    return false;
}

// Pops the top into the window's slot `slot`, the window then holding
// slot + 1 entries. The stack is not empty.
inline void popIntoWindow(StackCursor* cursor, Reduction* reduction, int32_t slot) {
    reduction->window[slot] = popTop(cursor);
    reduction->windowCount = slot + 1;
}

// Every reduction up to its stopping point, which `stopsAt` tells from the
// stack's top: pops entry by entry into the window and runs the window step
// each time the window fills. The window fills in a fixed order, w0 and w1
// and then, since every window step leaves two entries, w2 and w3 again and
// again, so each pop has its slot written into the code and none is counted
// at run time. `stopsAt` holds before the stack could run empty. Returns
// false when a window step failed, its notice written: the reduction then
// ends at once.
template <typename StopsAt>
inline bool reduceToStop(StackCursor* cursor, Reduction* reduction, StopsAt stopsAt) {
    if (stopsAt(*cursor)) return true;
    popIntoWindow(cursor, reduction, 0);
    if (stopsAt(*cursor)) return true;
    popIntoWindow(cursor, reduction, 1);
    for (;;) {
        if (stopsAt(*cursor)) return true;
        popIntoWindow(cursor, reduction, 2);
        if (stopsAt(*cursor)) return true;
        popIntoWindow(cursor, reduction, 3);
        if (!stepFullWindow(reduction)) return false;
    }
}

// The value of the three entries w2 w1 w0 left in the window at a
// reduction's stopping point.
inline int32_t ruleOfThree(const Reduction* reduction) {
    const Token* w = reduction->window;
    if (w[1].symbol == '+') return add32(w[2].value, w[0].value);
    if (w[1].symbol == '-') return sub32(w[2].value, w[0].value);
    return reduction->lastCombined;  // only a malformed line has anything else here
}

// Reduces what the token walk left on the stack to its value in stack[0];
// returns the stack as it leaves it.
StackCursor reduceAtEndOfInput(StackCursor cursor);
