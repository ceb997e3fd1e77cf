#include "evaluator/reduction.h"

#include "common/messages.h"
#include "common/tables.h"
#include "common/wrap32.h"
#include "evaluator/stack.h"

void reportMalformed(int32_t times) {
    for (int32_t i = 0; i < times; i++) recordNotice(NOTICE_MALFORMED);
}

StackCursor reduceAtEndOfInput(StackCursor cursor) {
    if (entryCount(cursor) == 1) return cursor;
    Reduction reduction = {};
    // A window that fills exactly at the bottom still runs its step.
    bool atBottom = reduceToStop(&cursor, &reduction,
                                 [](const StackCursor& top) { return !holdsMoreThan(top, 0); });
    if (!atBottom) return cursor;
    if (reduction.windowCount == 3) {
        pushNumber(&cursor, ruleOfThree(&reduction));
    } else {
        reportMalformed(1);  // an empty stack too
    }
    return cursor;
}
