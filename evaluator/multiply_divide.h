// Internal to the evaluator.
// Multiplication and division, which bind tighter than '+' and '-' and apply
// from left to right among themselves.
#pragma once

#include <stdint.h>

// Applies the '*' or '/' at tokens[d] at once to the number on top of the
// stack when its right operand is a number token, and consumes that token;
// otherwise (an opening bracket follows) pushes the operator for the deferred
// check. Returns how many tokens it used: 2 or 1.
int32_t applyImmediateStep(int32_t d);

// Run once after every closing bracket: a '*' or '/' just below the bracket's
// value combines the entry below it with that value.
void runDeferredCheck();
