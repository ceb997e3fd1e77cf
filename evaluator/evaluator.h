// The evaluator: walks the token table with the fixed-size stack.
#pragma once

#include <stdint.h>

// Clears the evaluation stack, then computes the value of the token table in
// one left-to-right walk, recording the malformed-expression and division
// notices as it goes, and sets result to the value of the bottom stack entry.
// Reads the token table and never changes it. Returns result.
int32_t evaluateTokens();
