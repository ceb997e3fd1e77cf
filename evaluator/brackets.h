// Internal to the evaluator.
// Closing brackets: collapse the stack back to the nearest opening bracket.
#pragma once

// Handles a ')' token met by the walk: leaves the bracket's value as a number
// where its '(' stood, writing the malformed-expression notice for an empty or
// broken bracket, then gives a '*' or '/' waiting below it its turn. A ')'
// with no '(' anywhere on the stack only writes the notice.
void closeBracket();
