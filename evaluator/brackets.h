// Internal to the evaluator.
// Closing brackets: collapse the stack back to the nearest opening bracket.
#pragma once

#include <stdint.h>

#include "common/tables.h"
#include "evaluator/multiply_divide.h"
#include "evaluator/reduction.h"
#include "evaluator/stack.h"

// A number's symbol is 0, so the symbol alone tells.
inline bool isOpeningBracket(const Token& entry) { return entry.symbol == '('; }

// How far below the top the nearest '(' lies (0 is the top), or -1 when there
// is none. It looks down from the top: the usual '(' lies close below it, one
// or three entries down, so the first NEAR_DEPTHS entries are looked at with
// one check of the stack's size for all of them.
constexpr int32_t NEAR_DEPTHS = 4;

inline int32_t depthOfOpeningBracket(const StackCursor& cursor) {
    int32_t depth = 0;
    if (holdsMoreThan(cursor, NEAR_DEPTHS - 1)) {
        for (; depth < NEAR_DEPTHS; depth++) {
            if (isOpeningBracket(entryBelowTop(cursor, depth))) return depth;
        }
    }
    for (; holdsMoreThan(cursor, depth); depth++) {
        if (isOpeningBracket(entryBelowTop(cursor, depth))) return depth;
    }
    return -1;
}

// ( v ): the number takes the place of the pair.
inline void closeSimpleBracket(StackCursor* cursor) {
    int32_t value = popTop(cursor).value;
    popTop(cursor);
    pushNumber(cursor, value);
}

// ( w2 w1 w0 ): the three entries are the window at which the reduction
// below stops at once, without a window step; its rule of three gives the
// value that takes the place of the '('.
inline void closeBracketOfThree(StackCursor* cursor) {
    Reduction reduction = {};
    for (int32_t i = 0; i < 3; i++) reduction.window[i] = popTop(cursor);
    replaceTop(*cursor, ruleOfThree(&reduction));
}

// Reduces the chain above the nearest '(' and puts its value in place of the
// '('. Whatever cannot be reduced is lost; the '(' stays when the chain could
// not be brought down to three entries. The stack holds a '('. Returns the
// stack as it leaves it.
StackCursor reduceBackToOpeningBracket(StackCursor cursor);

// Handles a ')' token met by the walk: leaves the bracket's value as a number
// where its '(' stood, writing the malformed-expression notice for an empty or
// broken bracket, then gives a '*' or '/' waiting below it its turn. A ')'
// with no '(' anywhere on the stack only writes the notice.
inline void closeBracket(StackCursor* cursor) {
    int32_t depth = depthOfOpeningBracket(*cursor);
    // Popping down to the bottom in search of a '(' would only throw the
    // expression away.
    if (depth < 0) {
        reportMalformed(1);
        return;
    }
    if (depth == 1 && entryBelowTop(*cursor, 0).kind == TOKEN_NUMBER) {
        closeSimpleBracket(cursor);
    } else if (depth == 3) {
        closeBracketOfThree(cursor);
    } else {
        *cursor = reduceBackToOpeningBracket(*cursor);
    }
    runDeferredCheck(cursor);
}
