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

}  // namespace

int32_t applyDivision(int32_t a, int32_t b, bool reportRemainder) {
    if (b == 0) {
        fputs(NOTICE_DIVIDE_BY_ZERO, stdout);
        return 0;
    }
    bool hasRemainder = false;
    int32_t quotient = divide32(a, b, &hasRemainder);
    if (hasRemainder && reportRemainder) fputs(NOTICE_REMAINDER, stdout);
    return quotient;
}
