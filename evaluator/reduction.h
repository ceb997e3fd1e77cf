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

// Run when the window is full: the window step, or, when it fails, the
// malformed-expression notice twice. Returns whether the reduction goes on.
bool stepFullWindow(Reduction* reduction);

// One step of every reduction: pops the top into the window and, once the
// window is full, runs the window step, which leaves two entries in it.
// Returns false, having written the malformed-expression notice twice, when
// that step fails; the reduction then ends at once. The stack is not empty;
// the window is never full here, since it is stepped as soon as it fills.
inline bool popIntoReduction(StackCursor* cursor, Reduction* reduction) {
    reduction->window[reduction->windowCount] = popTop(cursor);
    reduction->windowCount++;
    return reduction->windowCount < WINDOW_SIZE || stepFullWindow(reduction);
}

// The value of the three entries w2 w1 w0 left in the window at a
// reduction's stopping point.
inline int32_t ruleOfThree(const Reduction* reduction) {
    const Token* w = reduction->window;
    if (w[1].symbol == '+') return add32(w[2].value, w[0].value);
    if (w[1].symbol == '-') return sub32(w[2].value, w[0].value);
    return reduction->lastCombined;  // only a malformed line has anything else here
}

// Writes the malformed-expression notice `times` times.
void reportMalformed(int32_t times);

// Reduces what the token walk left on the stack to its value in stack[0];
// returns the stack as it leaves it.
StackCursor reduceAtEndOfInput(StackCursor cursor);
