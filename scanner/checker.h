// The check of a line given on the command line, before it is scanned: the
// argument form prints a value only when the scanner and the evaluator give
// the exact value of a well-formed expression. No I/O, no shared table: the
// line comes in, a verdict goes out.
//
// The grammar, as the calculator reads a well-formed line:
//   expression  terms joined by '+' and '-'; a '-' as the very first byte of
//               the line, or right after an opening bracket, stands for "0-"
//   term        factors joined by '*' and '/'
//   factor      a decimal number, or an expression in brackets of one kind:
//               (), [] or {}
// Blanks (space, tab) may stand between tokens, never inside a number.
#pragma once

#include <stdint.h>

// Why a line is refused, and the byte its verdict points at.
// ORDER: the front end's table of refusal messages follows this enum.
enum Refusal : int32_t {
    REFUSAL_NONE,                   // accepted; `at` is the line's length
    REFUSAL_LINE_CUT,               // the line lost its rest at the limit; at its end
    REFUSAL_EMPTY,                  // nothing but blanks; at 0
    REFUSAL_UNKNOWN_CHARACTER,      // no digit, operator, bracket or blank; at its first byte
    REFUSAL_NUMBERS_SIDE_BY_SIDE,   // a number right after a number; at the second
    REFUSAL_OPERATOR_MISSING,       // any other operand right after an operand; at the second
    REFUSAL_OPERAND_MISSING,        // where an operand should start (the line's length: at its end)
    REFUSAL_EMPTY_BRACKETS,         // at the opening bracket
    REFUSAL_UNCLOSED_BRACKET,       // at the innermost opening bracket left open
    REFUSAL_UNOPENED_BRACKET,       // at the closing bracket
    REFUSAL_MISMATCHED_BRACKETS,    // at the closing bracket of the other kind
    REFUSAL_TOO_MANY_TOKENS,        // more tokens than the table holds; at the first one left out
    REFUSAL_DIVISION_BY_ZERO,       // at the '/'
    REFUSAL_QUOTIENT_TOO_WIDE,      // a quotient's operand outside 32 bits; at the '/'
    REFUSAL_BEYOND_64_BITS,         // a number or a value on the way; at the number or the operator
    REFUSAL_RESULT_TOO_WIDE,        // the value outside 32 bits; where it was made (see checkLine)
    REFUSAL_KINDS
};

struct LineCheck {
    Refusal refusal;
    int32_t at;     // the byte offset the verdict points at, 0 to the line's length
    int64_t value;  // the exact value of an accepted line, which fits in 32 bits
};

// Checks `length` bytes of GBK text (a line that `cut` says lost its rest).
// The first fault from the left decides, and a cut line is refused before
// anything else, since its rest is not there to be checked. A line is
// accepted only when its scan fits the token table and its exact value, with
// every quotient truncated toward zero, fits in 32 bits, as do both operands
// of every quotient: the 32-bit arithmetic of the evaluator then gives that
// same value. The exact value is worked out in 64 bits; a value that does not
// fit in them is refused. A result that does not fit points at where it was
// made: the operator that made it, or the number, or the '-' of a leading
// minus.
LineCheck checkLine(const char* line, int32_t length, bool cut);
