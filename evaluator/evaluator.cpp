#include "evaluator/evaluator.h"

#include "common/tables.h"
#include "evaluator/brackets.h"
#include "evaluator/multiply_divide.h"
#include "evaluator/reduction.h"
#include "evaluator/stack.h"

namespace {

// One step of the walk over tokens[d] of the first `count`; returns how many
// tokens it used.
int32_t walkToken(int32_t d, int32_t count) {
    const Token& token = tokens[d];
    if (token.kind == TOKEN_NUMBER) {
        pushEntry(token);
        return 1;
    }
    switch (token.symbol) {
        case '*':
        case '/':
            // Past the last token the right operand is the cleared entry, the
            // number 0, also when the table is full and has no entry after it.
            return applyImmediateStep(token.symbol, d + 1 < count ? tokens[d + 1] : Token{});
        case ')':
            closeBracket();
            return 1;
        default:  // '+', '-' and '(' wait on the stack
            pushEntry(token);
            return 1;
    }
}

}  // namespace

int32_t evaluateTokens() {
    // The one check that keeps every index of the walk inside its table. A
    // scan leaves the stack empty and at most MAX_TOKENS tokens, and then the
    // whole table is walked. Tables in any other state are walked only as far
    // as the stack has room for one entry per token, and a stack count
    // outside the table is not walked at all.
    if (stackCount < 0 || stackCount > MAX_STACK) {
        result = stack[0].value;
        return result;
    }
    int32_t count = tokenCount < 0 ? 0 : tokenCount < MAX_TOKENS ? tokenCount : MAX_TOKENS;
    int32_t walked = count < MAX_STACK - stackCount ? count : MAX_STACK - stackCount;
    for (int32_t d = 0; d < walked;) d += walkToken(d, count);
    reduceAtEndOfInput();
    result = stack[0].value;
    return result;
}
