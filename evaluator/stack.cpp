/*
 * Keeps the shared stack within its table: stackCount indexes the next free slot, and an
 * out-of-range call changes nothing.
 */
#include "evaluator/stack.h"

#include "common/tables.h"

namespace {

void push(Token entry) {
    if (stackCount < 0 || stackCount >= MAX_STACK) return;
    stack[stackCount] = entry;
    stackCount++;
}

}  // namespace

void pushNumber(int32_t value) { push(Token{TOKEN_NUMBER, value, 0}); }

void pushOperator(char symbol) { push(Token{TOKEN_OPERATOR, 0, symbol}); }

Token popTop() {
    // An empty stack yields an all-zero token, with no error signalled.
    if (stackCount <= 0 || stackCount > MAX_STACK) return Token{};
    stackCount--;
    Token top = stack[stackCount];
    stack[stackCount] = Token{};
    return top;
}

void replaceTop(int32_t value) {
    if (stackCount <= 0 || stackCount > MAX_STACK) return;
    stack[stackCount - 1] = Token{TOKEN_NUMBER, value, 0};
}

Token entryBelowTop(int32_t depth) {
    if (depth < 0 || depth >= stackCount || stackCount > MAX_STACK) return Token{};
    // With three entries, depth 0 reads stack[2] and depth 2 reads stack[0].
    return stack[stackCount - 1 - depth];
}
