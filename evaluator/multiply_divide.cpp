#include "evaluator/multiply_divide.h"

#include <stdio.h>

#include "common/messages.h"
#include "common/tables.h"
#include "common/wrap32.h"
#include "evaluator/stack.h"

namespace {

// a / b truncated toward zero, for b other than 0. The one quotient that 32
// bits cannot hold, -2^31 / -1, wraps to -2^31 like every other operation, and
// C++ leaves both its quotient and its remainder undefined, hence -1 apart.
int32_t divide32(int32_t a, int32_t b, bool* hasRemainder) {
    if (b == -1) {
        *hasRemainder = false;
        return sub32(0, a);
    }
    *hasRemainder = a % b != 0;
    return a / b;
}

// a s b for s '*' or '/'. A division by zero says so and gives 0; a division
// that drops a remainder says so only when reportRemainder is set.
int32_t applyOperator(char symbol, int32_t a, int32_t b, bool reportRemainder) {
    if (symbol == '*') return mul32(a, b);
    if (b == 0) {
        fputs(NOTICE_DIVIDE_BY_ZERO, stdout);
        return 0;
    }
    bool hasRemainder = false;
    int32_t quotient = divide32(a, b, &hasRemainder);
    if (hasRemainder && reportRemainder) fputs(NOTICE_REMAINDER, stdout);
    return quotient;
}

}  // namespace

int32_t applyImmediateStep(char symbol, Token right) {
    if (right.kind != TOKEN_NUMBER) {
        pushOperator(symbol);
        return 1;
    }
    // With an empty stack (a line that begins with * or /) there is no left
    // operand: the number is consumed and the stack stays empty.
    if (stackCount > 0) {
        replaceTop(applyOperator(symbol, entryBelowTop(0).value, right.value, true));
    }
    return 2;
}

void combineDeferred() {
    int32_t left = entryBelowTop(2).value;
    char symbol = entryBelowTop(1).symbol;
    int32_t right = entryBelowTop(0).value;
    int32_t combined = applyOperator(symbol, left, right, false);
    popTop();
    popTop();
    popTop();
    pushNumber(combined);
}
