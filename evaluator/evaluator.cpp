#include "evaluator/evaluator.h"

#include <string.h>

#include "common/notice.h"
#include "common/tables.h"
#include "common/wrap32.h"

namespace {

// --- The stack ---------------------------------------------------------------
//
// Every slot from stackCount on is all-zero: a pop clears the slot it empties.
// No operation checks its index; the callers keep every one inside the table.
// The walk pushes at most one entry for each token walked, the stack starts
// empty and nothing else grows it (a window step puts back two of the four
// entries it took), so a push always finds a free slot. Every pop and every
// look below the top is preceded by a check that the entry is there.

static_assert(MAX_STACK >= MAX_TOKENS, "the stack holds one entry for each token walked");

void clearStack() {
    memset(stack, 0, sizeof stack);
    stackCount = 0;
}

void pushNumber(int32_t value) { stack[stackCount++] = Token{TOKEN_NUMBER, value, NO_SYMBOL}; }

void pushOperator(char symbol) { stack[stackCount++] = Token{TOKEN_OPERATOR, 0, symbol}; }

// The stack is not empty.
Token popTop() {
    stackCount--;
    Token top = stack[stackCount];
    stack[stackCount] = Token{};
    return top;
}

// The stack is not empty.
void replaceTop(int32_t value) { stack[stackCount - 1] = Token{TOKEN_NUMBER, value, NO_SYMBOL}; }

// The entry `depth` places below the top (0 is the top); the stack holds more
// than `depth` entries.
const Token& entryBelowTop(int32_t depth) { return stack[stackCount - 1 - depth]; }

bool isNumber(const Token& entry) { return entry.kind == TOKEN_NUMBER; }

// A number on the stack has no symbol, so the symbol alone tells which
// operator an entry is.
bool isOperator(const Token& entry, char symbol) { return entry.symbol == symbol; }

bool isAdditive(const Token& entry) { return isOperator(entry, '+') || isOperator(entry, '-'); }

// --- Multiplication and division --------------------------------------------

// a / b truncated toward zero. A division by zero says so and gives 0; one
// that drops a remainder says so when `reportsRemainder` is set.
int32_t divide(int32_t a, int32_t b, bool reportsRemainder) {
    if (b == 0) {
        recordNotice(NOTICE_DIVIDE_BY_ZERO);
        return 0;
    }
    // The one quotient that 32 bits cannot hold, -2^31 / -1, wraps to -2^31
    // like every other operation; C++ leaves it undefined, so -1 is apart.
    if (b == -1) return sub32(0, a);
    if (reportsRemainder && a % b != 0) recordNotice(NOTICE_REMAINDER);
    return a / b;
}

// a s b for s '*' or '/'.
int32_t applyMultiplicative(char symbol, int32_t a, int32_t b, bool reportsRemainder) {
    if (symbol == '*') return mul32(a, b);
    return divide(a, b, reportsRemainder);
}

// The immediate step: a '*' or '/' followed by a number applies at once to the
// top of the stack, whatever its kind, and consumes that number; followed by
// anything else (an opening bracket) it waits on the stack for the deferred
// check. Returns whether it consumed the number.
bool applyImmediateStep(char symbol, const Token& rightOperand) {
    if (!isNumber(rightOperand)) {
        pushOperator(symbol);
        return false;
    }
    // A line that begins with * or / has no left operand: the number is
    // consumed and the stack stays empty.
    if (stackCount > 0) {
        replaceTop(applyMultiplicative(symbol, entryBelowTop(0).value, rightOperand.value, true));
    }
    return true;
}

// The deferred check, run once after every closing bracket: a '*' or '/' just
// below the bracket's value combines the entry below it with that value,
// whatever the kinds of the two, and drops a remainder silently. With two
// entries the '*' or '/' lies at the bottom with no left operand, and both
// stay as they are.
void runDeferredCheck() {
    if (stackCount < 3) return;
    char symbol = entryBelowTop(1).symbol;
    if (symbol != '*' && symbol != '/') return;
    int32_t right = popTop().value;
    popTop();
    int32_t left = popTop().value;
    pushNumber(applyMultiplicative(symbol, left, right, false));
}

// --- The additive reduction --------------------------------------------------
//
// Collapses a chain of numbers joined by '+' and '-' from the top of the stack
// down to the reduction's stopping point: the bottom of the stack at the end of
// input, the nearest '(' at a closing bracket. Its window is the top of the
// stack, up to four entries above the stopping point, read where they lie and
// taken off once read.

// How far below the top each entry of a full window lies. For a well-formed
// chain the window is its tail ... LINK LEFT_OPERAND OPERATOR RIGHT_OPERAND,
// LINK joining it to the rest of the chain below; the three entries left
// above the stopping point are LEFT_OPERAND OPERATOR RIGHT_OPERAND.
enum WindowDepth : int32_t { RIGHT_OPERAND, OPERATOR, LEFT_OPERAND, LINK, WINDOW_SIZE };

// The value of the current reduction's last window step that combined two
// numbers; each reduction starts it at 0.
int32_t lastCombined;

// Takes `count` entries off the top; the stack holds that many.
void popEntries(int32_t count) {
    for (int32_t i = 0; i < count; i++) popTop();
}

// The window step, on a full window: puts LINK combined in place of the tail
// LINK LEFT_OPERAND OPERATOR RIGHT_OPERAND, so that the chain keeps its
// meaning two entries shorter, and keeps the value in lastCombined. Returns
// false, the four entries taken off, when the window is no such tail.
bool runWindowStep() {
    const Token right = entryBelowTop(RIGHT_OPERAND);
    const Token op = entryBelowTop(OPERATOR);
    const Token left = entryBelowTop(LEFT_OPERAND);
    const Token link = entryBelowTop(LINK);
    popEntries(WINDOW_SIZE);
    if (isNumber(link)) {
        // Numbers side by side in a malformed line. The window gives way to
        // the last combined value, behind an operator with no symbol, and the
        // reduction goes on without a notice.
        pushOperator(NO_SYMBOL);
        pushNumber(lastCombined);
        return true;
    }
    if (!isAdditive(link) || !isAdditive(op) || !isNumber(left) || !isNumber(right)) return false;
    // A '-' before the tail turns the sign inside it around: LEFT and RIGHT
    // are added when the two signs agree, and subtracted when they differ.
    if (op.symbol == link.symbol) {
        lastCombined = add32(left.value, right.value);
    } else {
        lastCombined = sub32(left.value, right.value);
    }
    pushOperator(link.symbol);
    pushNumber(lastCombined);
    return true;
}

// The rule of three: takes the three entries LEFT_OPERAND OPERATOR
// RIGHT_OPERAND off the top and gives their value; their kinds are not
// looked at.
int32_t applyRuleOfThree() {
    const int32_t right = entryBelowTop(RIGHT_OPERAND).value;
    const char symbol = entryBelowTop(OPERATOR).symbol;
    const int32_t left = entryBelowTop(LEFT_OPERAND).value;
    popEntries(3);
    switch (symbol) {
        case '+':
            return add32(left, right);
        case '-':
            return sub32(left, right);
        default:
            return lastCombined;  // only a malformed line has anything else here
    }
}

// Runs the window step while the window above `stop` entries is full, `stop`
// being the stack's height at the stopping point. A failed window step says
// so and ends the reduction at once: returns whether the reduction reached its
// stopping point, with at most three entries above it.
bool reduceDownTo(int32_t stop) {
    lastCombined = 0;
    while (stackCount - stop >= WINDOW_SIZE) {
        if (!runWindowStep()) {
            // A broken window says so twice.
            recordNotice(NOTICE_MALFORMED);
            recordNotice(NOTICE_MALFORMED);
            return false;
        }
    }
    return true;
}

// A reduction that reaches its stopping point at `stop` with fewer than three
// entries above it has nothing for the rule of three: they are taken off, and
// it says so.
void missRuleOfThree(int32_t stop) {
    popEntries(stackCount - stop);
    recordNotice(NOTICE_MALFORMED);
}

// The end-of-input reduction: reduces what the walk left to its value at the
// bottom of the stack. A single entry is that value, whatever its kind; an
// empty stack misses the rule of three.
void reduceAtEndOfInput() {
    if (stackCount == 1) return;
    if (!reduceDownTo(0)) return;
    if (stackCount == 3) {
        pushNumber(applyRuleOfThree());
    } else {
        missRuleOfThree(0);
    }
}

// --- Closing brackets --------------------------------------------------------

bool isOpeningBracket(const Token& entry) { return isOperator(entry, '('); }

// Where on the stack the '(' nearest the top lies, the one a ')' closes; -1
// when there is none.
int32_t findOpeningBracket() {
    for (int32_t i = stackCount - 1; i >= 0; i--) {
        if (isOpeningBracket(stack[i])) return i;
    }
    return -1;
}

// The simple case, ( number ): the number takes the place of the '(' at
// `opening`.
bool isSimpleBracket(int32_t opening) {
    return opening == stackCount - 2 && isNumber(entryBelowTop(0));
}

void closeSimpleBracket() {
    int32_t value = popTop().value;
    popTop();
    pushNumber(value);
}

// The bracket scan: reduces the chain above the '(' at `opening`, the
// nearest, and puts its value in place of the '('. The '(' stays when the
// chain could not be brought down to three entries.
void runBracketScan(int32_t opening) {
    int32_t stop = opening + 1;
    if (!reduceDownTo(stop)) return;
    if (stackCount - stop == 3) {
        replaceTop(applyRuleOfThree());
    } else {
        missRuleOfThree(stop);
    }
}

// A ')' leaves its bracket's value as a number where the '(' stood, then gives
// a '*' or '/' waiting below the bracket its turn, also after a notice. A ')'
// with no '(' on the stack only says so: reducing down to the bottom in search
// of one would throw the expression away.
void closeBracket() {
    int32_t opening = findOpeningBracket();
    if (opening < 0) {
        recordNotice(NOTICE_MALFORMED);
        return;
    }
    if (isSimpleBracket(opening)) {
        closeSimpleBracket();
    } else {
        runBracketScan(opening);
    }
    runDeferredCheck();
}

// --- The walk ----------------------------------------------------------------

const Token CLEARED_ENTRY = {};

// The right operand of the '*' or '/' at `i`, of `count` tokens walked: the
// token after it, or, after the last token, the number 0 of a cleared entry.
const Token& tokenAfter(int32_t i, int32_t count) { return i + 1 < count ? tokens[i + 1] : CLEARED_ENTRY; }

}  // namespace

int32_t evaluateTokens() {
    clearStack();
    const int32_t count = filledTokenCount();
    for (int32_t i = 0; i < count; i++) {
        const Token& token = tokens[i];
        if (isNumber(token)) {
            pushNumber(token.value);
            continue;
        }
        switch (token.symbol) {
            case '*':
            case '/':
                // The number it consumed is stepped over with it.
                if (applyImmediateStep(token.symbol, tokenAfter(i, count))) i++;
                break;
            case ')':
                closeBracket();
                break;
            default:  // '+', '-' and '(' wait on the stack
                pushOperator(token.symbol);
        }
    }
    reduceAtEndOfInput();
    result = stack[0].value;
    return result;
}
