#include "evaluator/evaluator.h"

#include "common/tables.h"
#include "evaluator/brackets.h"
#include "evaluator/multiply_divide.h"
#include "evaluator/reduction.h"
#include "evaluator/stack.h"

namespace {

// The operators that act when the walk meets them: ')' ends a bracket, '*' and
// '/' apply at once. '+', '-', '(' and every number wait on the stack. One
// load tells them apart, where a comparison with each would take three.
struct ActingSymbols {
    bool of[256];
};

constexpr ActingSymbols makeActingSymbols() {
    ActingSymbols table = {};
    table.of[static_cast<unsigned char>(')')] = true;
    table.of[static_cast<unsigned char>('*')] = true;
    table.of[static_cast<unsigned char>('/')] = true;
    return table;
}

constexpr ActingSymbols ACTING_SYMBOLS = makeActingSymbols();

bool actsWhenMet(char symbol) { return ACTING_SYMBOLS.of[static_cast<unsigned char>(symbol)]; }

// The walk's step for an operator that acts when met, `token`, before `end`,
// the end of the table as far as it is filled; returns how many tokens it used.
int32_t actOnOperator(StackCursor* cursor, const Token* token, const Token* end) {
    char symbol = token->symbol;
    if (symbol == ')') {
        closeBracket(cursor);
        return 1;
    }
    if (token + 1 < end) return applyImmediateStep(cursor, symbol, token[1]);
    // Past the last token the right operand of a '*' or '/' is the cleared
    // entry, the number 0, also when the table is full and has no entry after
    // it. The walk ends here either way: stepping one keeps the token pointer
    // within the table, where stepping past the consumed operand would not.
    static const Token CLEARED = {};
    applyImmediateStep(cursor, symbol, CLEARED);
    return 1;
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
    int32_t count = filledTokenCount();
    int32_t walked = count < MAX_STACK - stackCount ? count : MAX_STACK - stackCount;
    const Token* last = tokens + walked;
    // Nothing but the walk reads the stack until it ends, so the count goes
    // back into stackCount once, after the end-of-input reduction.
    StackCursor cursor = openStack();
    for (const Token* token = tokens; token < last;) {
        if (token->kind == TOKEN_NUMBER) {
            pushNumber(&cursor, token->value);
            token++;
        } else if (actsWhenMet(token->symbol)) {
            token += actOnOperator(&cursor, token, tokens + count);
        } else {
            pushOperator(&cursor, token->symbol);
            token++;
        }
    }
    closeStack(reduceAtEndOfInput(cursor));
    result = stack[0].value;
    return result;
}
