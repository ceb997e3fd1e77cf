#include "evaluator/brackets.h"

#include "common/tables.h"
#include "evaluator/reduction.h"
#include "evaluator/stack.h"

StackCursor reduceBackToOpeningBracket(StackCursor cursor) {
    Reduction reduction = {};
    while (holdsMoreThan(cursor, 0)) {
        if (isOpeningBracket(entryBelowTop(cursor, 0))) {
            if (reduction.windowCount == 3) {
                replaceTop(cursor, ruleOfThree(&reduction));
            } else {
                reportMalformed(1);
            }
            return cursor;
        }
        if (!popIntoReduction(&cursor, &reduction)) return cursor;
    }
    return cursor;
}
