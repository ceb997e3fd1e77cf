#include "evaluator/reduction.h"

#include <stdio.h>

#include "common/messages.h"
#include "common/tables.h"
#include "common/wrap32.h"
#include "evaluator/stack.h"

namespace {

bool isNumber(const Token& entry) { return entry.kind == TOKEN_NUMBER; }

bool isAdditive(const Token& entry) {
    return entry.kind == TOKEN_OPERATOR && (entry.symbol == '+' || entry.symbol == '-');
}

// X w3 w2 w1 w0 equals X w3 (w2 +/- w0): w0 is added when w1 has the sign of
// w3 and subtracted when it has the other, since a '-' in w3 turns w1 around.
int32_t combineTail(const Token& w3, const Token& w2, const Token& w1, const Token& w0) {
    if (w1.symbol == w3.symbol) return add32(w2.value, w0.value);
    return sub32(w2.value, w0.value);
}

// The window after a step: w3's symbol on an operator entry and, above it,
// the number, as if both had been pushed back and popped again at once.
void keepInWindow(Reduction* reduction, char symbol, int32_t value) {
    reduction->window[0] = Token{TOKEN_NUMBER, value, NO_SYMBOL};
    reduction->window[1] = Token{TOKEN_OPERATOR, 0, symbol};
    reduction->windowCount = 2;
}

static_assert(WINDOW_SIZE == 4, "a window step reads w0 to w3");

// Run when the window is full. For the tail X w3 w2 w1 w0 of a chain it
// leaves w3 and a number such that X w3 number means the same as the first
// two entries of the window. Returns false, with the four entries lost and
// the window empty, when the window is no such tail; the caller reports that.
bool runWindowStep(Reduction* reduction) {
    const Token& w0 = reduction->window[0];
    const Token& w1 = reduction->window[1];
    const Token& w2 = reduction->window[2];
    const Token& w3 = reduction->window[3];
    if (isNumber(w3)) {
        // Only numbers side by side in a malformed line get here. The window
        // is dropped and the last combined value stands in for it, carried by
        // an operator entry with no symbol, so that the reduction goes on
        // without a notice.
        keepInWindow(reduction, NO_SYMBOL, reduction->lastCombined);
        return true;
    }
    if (!isAdditive(w3) || !isAdditive(w1) || !isNumber(w2) || !isNumber(w0)) {
        reduction->windowCount = 0;
        return false;
    }
    reduction->lastCombined = combineTail(w3, w2, w1, w0);
    keepInWindow(reduction, w3.symbol, reduction->lastCombined);
    return true;
}

}  // namespace

void reportMalformed(int32_t times) {
    for (int32_t i = 0; i < times; i++) fputs(NOTICE_MALFORMED, stdout);
}

bool stepFullWindow(Reduction* reduction) {
    if (runWindowStep(reduction)) return true;
    reportMalformed(2);
    return false;
}

StackCursor reduceAtEndOfInput(StackCursor cursor) {
    if (entryCount(cursor) == 1) return cursor;
    if (!holdsMoreThan(cursor, 0)) {
        reportMalformed(1);
        return cursor;
    }
    Reduction reduction = {};
    // A window that fills exactly at the bottom still runs its step.
    do {
        if (!popIntoReduction(&cursor, &reduction)) return cursor;
    } while (holdsMoreThan(cursor, 0));
    if (reduction.windowCount == 3) {
        pushNumber(&cursor, ruleOfThree(&reduction));
    } else {
        reportMalformed(1);
    }
    return cursor;
}
