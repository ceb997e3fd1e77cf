// Internal to the evaluator.
// Multiplication and division, which bind tighter than '+' and '-' and apply
// from left to right among themselves.
#pragma once

#include <stdint.h>

#include "common/token.h"
#include "evaluator/stack.h"

// Applies `symbol`, '*' or '/', at once to the number on top of the stack when
// its right operand, the token after it, is a number token, and consumes that
// token; otherwise (an opening bracket follows) pushes the operator for the
// deferred check. Returns how many tokens it used: 2 or 1.
int32_t applyImmediateStep(char symbol, Token right);

// With a '*' or '/' just below the top and an entry below it, combines that
// entry with the top.
void combineDeferred();

inline bool isMultiplicative(char symbol) { return symbol == '*' || symbol == '/'; }

// Run once after every closing bracket: a '*' or '/' just below the bracket's
// value combines the entry below it with that value. With two entries the '*'
// or '/' lies at the bottom with no left operand, and the two are left as
// they are.
inline void runDeferredCheck() {
    if (stackCount >= 3 && isMultiplicative(entryBelowTop(1).symbol)) combineDeferred();
}
