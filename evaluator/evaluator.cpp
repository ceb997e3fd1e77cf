#include "evaluator/evaluator.h"

#include "common/tables.h"
#include "evaluator/brackets.h"
#include "evaluator/multiply_divide.h"
#include "evaluator/reduction.h"
#include "evaluator/stack.h"

namespace {

// One step of the walk over tokens[d]; returns how many tokens it used.
int32_t walkToken(int32_t d) {
    Token token = tokens[d];
    if (token.kind == TOKEN_NUMBER) {
        pushNumber(token.value);
        return 1;
    }
    switch (token.symbol) {
        case '*':
        case '/':
            return applyImmediateStep(d);
        case ')':
            closeBracket();
            return 1;
        default:  // '+', '-' and '(' wait on the stack
            pushOperator(token.symbol);
            return 1;
    }
}

}  // namespace

int32_t evaluateTokens() {
    int32_t d = 0;
    while (d >= 0 && d < tokenCount && d < MAX_TOKENS) d += walkToken(d);
    reduceAtEndOfInput();
    result = stack[0].value;
    return result;
}
