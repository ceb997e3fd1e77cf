#include "evaluator/evaluator.h"

#include <string.h>

#include "common/messages.h"
#include "common/tables.h"
#include "common/wrap32.h"

namespace {

// --- Notices -----------------------------------------------------------------
//
// The most notices each step can record. MAX_NOTICES is derived from the most
// of a token and of the end of input; each step that records notices checks
// its own share beside its code.

constexpr int32_t NOTICES_OF_A_FAILED_WINDOW_STEP = 2;
constexpr int32_t NOTICES_OF_A_MISSED_RULE_OF_THREE = 1;  // a reduction stopped with other than three entries
constexpr int32_t NOTICES_OF_A_STRAY_CLOSING_BRACKET = 1;  // a ')' with no '(' on the stack
constexpr int32_t NOTICES_OF_A_DIVISION = 1;              // by zero, or a remainder dropped

constexpr int32_t mostNotices(int32_t a, int32_t b) { return a > b ? a : b; }

// A reduction ends at its first failed window step, or else at its stopping
// point, where the rule of three may miss.
constexpr int32_t NOTICES_OF_A_REDUCTION =
    mostNotices(NOTICES_OF_A_FAILED_WINDOW_STEP, NOTICES_OF_A_MISSED_RULE_OF_THREE);

void recordMalformed(int32_t times) {
    for (int32_t i = 0; i < times; i++) recordNotice(NOTICE_MALFORMED);
}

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

bool isOperator(const Token& entry, char symbol) {
    return entry.kind == TOKEN_OPERATOR && entry.symbol == symbol;
}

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

static_assert(NOTICES_OF_A_DIVISION <= MOST_NOTICES_OF_A_TOKEN, "the immediate step divides once");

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
// Pops the stack entry by entry into a window of four, from the top down, and
// folds the window each time it fills, until the reduction's stopping point:
// the bottom of the stack at the end of input, the nearest '(' at a closing
// bracket.

// Where each entry lies in a full window, which holds them in the order they
// were popped. For a well-formed chain the window is its tail
// ... LINK LEFT_OPERAND OPERATOR RIGHT_OPERAND, LINK joining it to the part of
// the chain still on the stack; a window of three at the stopping point is
// LEFT_OPERAND OPERATOR RIGHT_OPERAND.
enum WindowSlot : int32_t { RIGHT_OPERAND, OPERATOR, LEFT_OPERAND, LINK, WINDOW_SIZE };

struct Reduction {
    Token window[WINDOW_SIZE];
    int32_t windowCount;   // 0 to WINDOW_SIZE
    int32_t lastCombined;  // the value of the last window step that combined two numbers
};

// The stack is not empty.
void popIntoWindow(Reduction* reduction) { reduction->window[reduction->windowCount++] = popTop(); }

// The window step: folds a full window, the tail LINK LEFT OPERATOR RIGHT of a
// chain, into LINK combined, pushed back for the reduction to pop again, so
// that the chain keeps its meaning two entries shorter. Returns false, the
// four entries lost, when the window is no such tail.
bool runWindowStep(Reduction* reduction) {
    const Token& right = reduction->window[RIGHT_OPERAND];
    const Token& op = reduction->window[OPERATOR];
    const Token& left = reduction->window[LEFT_OPERAND];
    const Token& link = reduction->window[LINK];
    reduction->windowCount = 0;
    if (isNumber(link)) {
        // Numbers side by side in a malformed line. The window gives way to
        // the last combined value, behind an operator with no symbol, and the
        // reduction goes on without a notice.
        pushOperator(NO_SYMBOL);
        pushNumber(reduction->lastCombined);
        return true;
    }
    if (!isAdditive(link) || !isAdditive(op) || !isNumber(left) || !isNumber(right)) return false;
    // A '-' before the tail turns the sign inside it around: LEFT and RIGHT
    // are added when the two signs agree, and subtracted when they differ.
    if (op.symbol == link.symbol) {
        reduction->lastCombined = add32(left.value, right.value);
    } else {
        reduction->lastCombined = sub32(left.value, right.value);
    }
    pushOperator(link.symbol);
    pushNumber(reduction->lastCombined);
    return true;
}

// The rule of three: the value of LEFT OPERATOR RIGHT, the three entries
// left in the window at the stopping point; their kinds are not looked at.
int32_t ruleOfThree(const Reduction& reduction) {
    const Token& right = reduction.window[RIGHT_OPERAND];
    const Token& left = reduction.window[LEFT_OPERAND];
    switch (reduction.window[OPERATOR].symbol) {
        case '+':
            return add32(left.value, right.value);
        case '-':
            return sub32(left.value, right.value);
        default:
            return reduction.lastCombined;  // only a malformed line has anything else here
    }
}

// Pops into the window and runs the window step each time it fills, until
// `stopsHere` holds before a pop. A failed window step says so and ends the
// reduction at once: returns whether it reached its stopping point. The stack
// holds its stopping point: `stopsHere` holds before the stack runs empty.
bool reduceUntil(Reduction* reduction, bool (*stopsHere)()) {
    while (!stopsHere()) {
        popIntoWindow(reduction);
        if (reduction->windowCount == WINDOW_SIZE && !runWindowStep(reduction)) {
            recordMalformed(NOTICES_OF_A_FAILED_WINDOW_STEP);
            return false;
        }
    }
    return true;
}

bool stackIsEmpty() { return stackCount == 0; }

// The end-of-input reduction: reduces what the walk left to its value at the
// bottom of the stack. A single entry is that value, whatever its kind.
void reduceAtEndOfInput() {
    if (stackCount == 1) return;
    Reduction reduction = {};
    // A window that fills exactly at the bottom still runs its step.
    if (!reduceUntil(&reduction, stackIsEmpty)) return;
    if (reduction.windowCount == 3) {
        pushNumber(ruleOfThree(reduction));
    } else {
        recordMalformed(NOTICES_OF_A_MISSED_RULE_OF_THREE);  // an empty stack too
    }
}

static_assert(NOTICES_OF_A_REDUCTION <= NOTICES_AT_END_OF_INPUT, "the end of input runs one reduction");

// --- Closing brackets --------------------------------------------------------

bool isOpeningBracket(const Token& entry) { return isOperator(entry, '('); }

bool openingBracketOnTop() { return isOpeningBracket(entryBelowTop(0)); }

bool stackHoldsOpeningBracket() {
    for (int32_t i = 0; i < stackCount; i++) {
        if (isOpeningBracket(stack[i])) return true;
    }
    return false;
}

// The simple case: ( number ) leaves the number where the '(' stood.
bool isSimpleBracket() {
    return stackCount >= 2 && isNumber(entryBelowTop(0)) && isOpeningBracket(entryBelowTop(1));
}

void closeSimpleBracket() {
    int32_t value = popTop().value;
    popTop();
    pushNumber(value);
}

// The bracket scan: reduces the chain above the nearest '(' and puts its
// value in place of the '('. The '(' stays when the chain could not be
// brought down to three entries; whatever was popped is lost. The stack
// holds a '('.
void runBracketScan() {
    Reduction reduction = {};
    if (!reduceUntil(&reduction, openingBracketOnTop)) return;
    if (reduction.windowCount == 3) {
        replaceTop(ruleOfThree(reduction));
    } else {
        recordMalformed(NOTICES_OF_A_MISSED_RULE_OF_THREE);
    }
}

// A ')' leaves its bracket's value as a number where the '(' stood, then gives
// a '*' or '/' waiting below the bracket its turn, also after a notice. A ')'
// with no '(' on the stack only says so: reducing down to the bottom in search
// of one would throw the expression away.
void closeBracket() {
    if (!stackHoldsOpeningBracket()) {
        recordMalformed(NOTICES_OF_A_STRAY_CLOSING_BRACKET);
        return;
    }
    if (isSimpleBracket()) {
        closeSimpleBracket();
    } else {
        runBracketScan();
    }
    runDeferredCheck();
}

static_assert(NOTICES_OF_A_STRAY_CLOSING_BRACKET <= MOST_NOTICES_OF_A_TOKEN &&
                  NOTICES_OF_A_REDUCTION + NOTICES_OF_A_DIVISION <= MOST_NOTICES_OF_A_TOKEN,
              "a closing bracket runs one bracket scan, then one deferred check");

// --- The walk ----------------------------------------------------------------

// The right operand of a '*' or '/' at `index`: the token after it, or, after
// the last token (also in a full table, which has no entry after it), the
// number 0 of a cleared entry.
Token tokenAfter(int32_t index, int32_t count) { return index + 1 < count ? tokens[index + 1] : Token{}; }

}  // namespace

int32_t evaluateTokens() {
    clearStack();
    int32_t count = filledTokenCount();
    for (int32_t index = 0; index < count; index++) {
        const Token& token = tokens[index];
        if (isNumber(token)) {
            pushNumber(token.value);
        } else if (token.symbol == '*' || token.symbol == '/') {
            if (applyImmediateStep(token.symbol, tokenAfter(index, count))) index++;
        } else if (token.symbol == ')') {
            closeBracket();
        } else {
            pushOperator(token.symbol);
        }
    }
    reduceAtEndOfInput();
    result = stack[0].value;
    return result;
}
