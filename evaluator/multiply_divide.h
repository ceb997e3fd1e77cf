// Internal to the evaluator.
// Multiplication and division, which bind tighter than '+' and '-' and apply
// from left to right among themselves.
#pragma once

#include <stdint.h>

#include "common/token.h"
#include "common/wrap32.h"
#include "evaluator/stack.h"

// The notices of a division, written where they are rare: out of line.
void reportDivisionByZero();
void reportRemainder();

// a / b truncated toward zero, for b other than 0. The one quotient that 32
// bits cannot hold, -2^31 / -1, wraps to -2^31 like every other operation, and
// C++ leaves both its quotient and its remainder undefined, hence -1 apart.
inline int32_t divide32(int32_t a, int32_t b, bool* hasRemainder) {
    if (b == -1) {
        *hasRemainder = false;
        return sub32(0, a);
    }
    *hasRemainder = a % b != 0;
    return a / b;
}

// a / b. A division by zero says so and gives 0; a division that drops a
// remainder says so only when reportRemainder is set. Inline, so that the
// walk and the deferred check pay no call for a division.
inline int32_t applyDivision(int32_t a, int32_t b, bool reportRemainder) {
    if (b == 0) {
        reportDivisionByZero();
        return 0;
    }
    bool hasRemainder = false;
    int32_t quotient = divide32(a, b, &hasRemainder);
    if (hasRemainder && reportRemainder) ::reportRemainder();
    return quotient;
}

// a s b for s '*' or '/'. A product is computed in place; only a division can
// write a notice.
inline int32_t applyOperator(char symbol, int32_t a, int32_t b, bool reportRemainder) {
    if (symbol == '*') return mul32(a, b);
    return applyDivision(a, b, reportRemainder);
}

// Applies `symbol`, '*' or '/', at once to the number on top of the stack when
// its right operand, the token after it, is a number token, and consumes that
// token; otherwise (an opening bracket follows) pushes the operator for the
// deferred check. Returns how many tokens it used: 2 or 1.
inline int32_t applyImmediateStep(StackCursor* cursor, char symbol, const Token& right) {
    if (right.kind != TOKEN_NUMBER) {
        pushOperator(cursor, symbol);
        return 1;
    }
    // With an empty stack (a line that begins with * or /) there is no left
    // operand: the number is consumed and the stack stays empty.
    if (holdsMoreThan(*cursor, 0)) {
        replaceTop(*cursor, applyOperator(symbol, entryBelowTop(*cursor, 0).value, right.value, true));
    }
    return 2;
}

inline bool isMultiplicative(char symbol) { return symbol == '*' || symbol == '/'; }

// With a '*' or '/' just below the top and an entry below it, combines that
// entry with the top: the three entries pop and the value is pushed.
inline void combineDeferred(StackCursor* cursor) {
    int32_t right = popTop(cursor).value;
    char symbol = popTop(cursor).symbol;
    int32_t left = popTop(cursor).value;
    pushNumber(cursor, applyOperator(symbol, left, right, false));
}

// Run once after every closing bracket: a '*' or '/' just below the bracket's
// value combines the entry below it with that value. With two entries the '*'
// or '/' lies at the bottom with no left operand, and the two are left as
// they are.
inline void runDeferredCheck(StackCursor* cursor) {
    if (holdsMoreThan(*cursor, 2) && isMultiplicative(entryBelowTop(*cursor, 1).symbol)) {
        combineDeferred(cursor);
    }
}
