#include "evaluator/brackets.h"

#include "common/tables.h"
#include "evaluator/multiply_divide.h"
#include "evaluator/reduction.h"
#include "evaluator/stack.h"

namespace {

// A number's symbol is 0, so the symbol alone tells.
bool isOpeningBracket(const Token& entry) { return entry.symbol == '('; }

// How far below the top the nearest '(' lies (0 is the top), or -1 when there
// is none. It looks down from the top: the usual '(' lies close below it.
int32_t depthOfOpeningBracket() {
    int32_t top = stackCount - 1;
    for (int32_t i = top; i >= 0; i--) {
        if (isOpeningBracket(stack[i])) return top - i;
    }
    return -1;
}

// ( v ): the number takes the place of the pair.
void closeSimpleBracket() {
    int32_t value = popTop().value;
    popTop();
    pushNumber(value);
}

// ( w2 w1 w0 ): the three entries are the window at which the reduction
// below stops at once, without a window step; its rule of three gives the
// value that takes the place of the '('.
void closeBracketOfThree() {
    Reduction reduction = {};
    for (int32_t i = 0; i < 3; i++) reduction.window[i] = popTop();
    replaceTop(ruleOfThree(&reduction));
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
        if (!popIntoReduction(&reduction)) return;
    }
}

}  // namespace

void closeBracket() {
    int32_t depth = depthOfOpeningBracket();
    // Popping down to the bottom in search of a '(' would only throw the
    // expression away.
    if (depth < 0) {
        reportMalformed(1);
        return;
    }
    if (depth == 1 && entryBelowTop(0).kind == TOKEN_NUMBER) {
        closeSimpleBracket();
    } else if (depth == 3) {
        closeBracketOfThree();
    } else {
        reduceBackToOpeningBracket();
    }
    runDeferredCheck();
}
