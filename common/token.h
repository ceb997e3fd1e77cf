// The one record of the calculator and the capacities of its fixed tables.
#pragma once

#include <stdint.h>

// Every table is a fixed-size global; these are their sizes.
constexpr int32_t MAX_LINE = 512;    // bytes of inputLine, its terminating zero byte included
constexpr int32_t MAX_TOKENS = 512;  // entries of the token table
constexpr int32_t MAX_STACK = 512;   // entries of the evaluation stack

// What a Token stands for.
enum : int32_t {
    TOKEN_NUMBER = 0,    // a number; an all-zero Token is the number 0
    TOKEN_OPERATOR = 1,  // '+', '-', '*', '/', '(' or ')'
};

// The symbol of a number token, and of the operator entry that a reduction
// step leaves in place of a window it drops (numbers side by side in a
// malformed line): no operator at all, so it never reads as '+' or '-'.
constexpr char NO_SYMBOL = 0;

// A cleared slot is all-zero and must read as the number 0.
static_assert(TOKEN_NUMBER == 0 && NO_SYMBOL == 0, "an all-zero Token is the number 0");

// Used both for the token table and for the evaluation stack. A cleared slot
// is all-zero, which reads as the number 0.
struct Token {
    int32_t kind;   // TOKEN_NUMBER or TOKEN_OPERATOR
    int32_t value;  // the number of a number token, 0 for an operator
    char symbol;    // the operator character of an operator token, NO_SYMBOL for a number
};
