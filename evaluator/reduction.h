// Internal to the evaluator.
// The additive reduction: collapses a chain of numbers joined by '+' and '-'
// from the top of the stack downwards, two operators at a time. It serves the
// end of input and, stopping at the nearest '(', every closing bracket.
#pragma once

#include <stdint.h>

#include "common/token.h"

constexpr int32_t WINDOW_SIZE = 4;

// The working state of one reduction; each reduction starts from all-zero.
struct Reduction {
    // w0 to w3 in the order they were popped: w0 was the top, w3 lay deepest.
    Token window[WINDOW_SIZE];
    int32_t windowCount;   // 0 to WINDOW_SIZE
    int32_t lastCombined;  // the combined value of the last window step
};

// One step of every reduction: pops the top into the window and, once the
// window is full, runs the window step. Returns false, having written the
// malformed-expression notice twice, when that step fails; the reduction then
// ends at once.
bool popIntoReduction(Reduction* reduction);

// The value of the three entries w2 w1 w0 left in the window at a
// reduction's stopping point.
int32_t ruleOfThree(const Reduction* reduction);

// Writes the malformed-expression notice `times` times.
void reportMalformed(int32_t times);

// Reduces what the token walk left on the stack to its value in stack[0].
void reduceAtEndOfInput();
