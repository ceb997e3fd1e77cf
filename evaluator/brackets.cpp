#include "evaluator/brackets.h"

#include "common/tables.h"
#include "evaluator/reduction.h"
#include "evaluator/stack.h"

StackCursor reduceBackToOpeningBracket(StackCursor cursor) {
    Reduction reduction = {};
    // The stack holds a '(' (the caller found it), and no pop takes one: the
    // reduction stops as soon as it is on top, so the stack never runs empty.
    bool atBracket = reduceToStop(&cursor, &reduction,
                                  [](const StackCursor& top) { return isOpeningBracket(entryBelowTop(top, 0)); });
    if (!atBracket) return cursor;
    if (reduction.windowCount == 3) {
        replaceTop(cursor, ruleOfThree(&reduction));
    } else {
        reportMalformed(1);
    }
    return cursor;
}
