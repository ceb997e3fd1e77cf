#include "evaluator/brackets.h"

#include "common/tables.h"
#include "evaluator/multiply_divide.h"
#include "evaluator/reduction.h"
#include "evaluator/stack.h"

namespace {

bool isOpeningBracket(Token entry) { return entry.kind == TOKEN_OPERATOR && entry.symbol == '('; }

// Looks down from the top, so that the usual case, a '(' close below the top,
// costs little.
bool stackHoldsOpeningBracket() {
    for (int32_t depth = 0; depth < stackCount; depth++) {
        if (isOpeningBracket(entryBelowTop(depth))) return true;
    }
    return false;
}

// ( v ): the number takes the place of the pair.
bool closeSimpleBracket() {
    if (stackCount < 2 || entryBelowTop(0).kind != TOKEN_NUMBER ||
        !isOpeningBracket(entryBelowTop(1))) {
        return false;
    }
    int32_t value = popTop().value;
    popTop();
    pushNumber(value);
    return true;
}

// Reduces the chain above the nearest '(' and puts its value in place of the
// '('. Whatever cannot be reduced is lost; the '(' stays when the chain could
// not be brought down to three entries.
void reduceBackToOpeningBracket() {
    Reduction reduction = {};
    while (stackCount > 0) {
        if (isOpeningBracket(entryBelowTop(0))) {
            if (reduction.windowCount == 3) {
                replaceTop(ruleOfThree(&reduction));
            } else {
                reportMalformed(1);
            }
            return;
        }
        popIntoWindow(&reduction);
        if (reduction.windowCount == WINDOW_SIZE && !runWindowStep(&reduction)) {
            reportMalformed(2);
            return;
        }
    }
}

}  // namespace

void closeBracket() {
    // Popping down to the bottom in search of a '(' would only throw the
    // expression away.
    if (!stackHoldsOpeningBracket()) {
        reportMalformed(1);
        return;
    }
    if (!closeSimpleBracket()) reduceBackToOpeningBracket();
    runDeferredCheck();
}
