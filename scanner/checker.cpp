#include "scanner/checker.h"

#include "common/byte_classes.h"
#include "common/token.h"

namespace {

// What the next token starts with when the line has run out.
constexpr int32_t END_OF_LINE = -1;

// The line being checked and the position of the check in it. Each function
// below reads from `position` and leaves it after what it took; one that
// finds a fault records the verdict and returns false, and every caller
// returns false at once.
const unsigned char* line;
int32_t lineLength;
int32_t position;
int32_t tokensCounted;  // as the scanner will count them, inserted zeros included
LineCheck verdict;

// A value of the expression, exact, and the byte of what made it.
struct Value {
    int64_t number;
    int32_t madeAt;
};

// Blanks may stand between tokens; the other byte classes are the
// calculator's own (common/byte_classes.h).
bool isBlank(unsigned char byte) { return byte == ' ' || byte == '\t'; }

// Whether `c`, what the next token starts with, is a byte of the class:
// END_OF_LINE is in none.
bool startsWith(int32_t c, bool (*byteClass)(unsigned char)) {
    return c != END_OF_LINE && byteClass(static_cast<unsigned char>(c));
}

int32_t closingOf(int32_t opening) { return opening == '(' ? ')' : opening == '[' ? ']' : '}'; }

bool fits32(int64_t number) { return number >= INT32_MIN && number <= INT32_MAX; }

bool refuse(Refusal refusal, int32_t at) {
    verdict = LineCheck{refusal, at, 0};
    return false;
}

// The first byte of the next token, blanks skipped, or END_OF_LINE.
int32_t nextToken() {
    while (position < lineLength && isBlank(line[position])) position++;
    return position < lineLength ? line[position] : END_OF_LINE;
}

// One more token in the table, the one at `at`: the table holds MAX_TOKENS.
bool countToken(int32_t at) {
    tokensCounted++;
    return tokensCounted <= MAX_TOKENS || refuse(REFUSAL_TOO_MANY_TOKENS, at);
}

// Where an operand should start, `c` stands instead.
bool refuseMissingOperand(int32_t c) {
    if (c == END_OF_LINE) return refuse(REFUSAL_OPERAND_MISSING, lineLength);
    if (startsWith(c, isArithmeticOperator) || startsWith(c, isClosingBracket)) {
        return refuse(REFUSAL_OPERAND_MISSING, position);
    }
    return refuse(REFUSAL_UNKNOWN_CHARACTER, position);
}

// Whether the operand that ends before `position`, blanks skipped, is a
// number: every other operand ends with its closing bracket.
bool followsNumber() {
    int32_t end = position;
    while (end > 0 && isBlank(line[end - 1])) end--;
    return end > 0 && isDigit(line[end - 1]);
}

// Right after an operand, where an operator or the end of what holds it
// should be, `c` stands instead: the end of the line or a closing bracket
// that does not end the bracket opened at `opening` (END_OF_LINE: none).
bool refuseAfterOperand(int32_t c, int32_t opening) {
    if (c == END_OF_LINE) return refuse(REFUSAL_UNCLOSED_BRACKET, opening);
    if (startsWith(c, isDigit) && followsNumber()) return refuse(REFUSAL_NUMBERS_SIDE_BY_SIDE, position);
    if (startsWith(c, isDigit) || startsWith(c, isOpeningBracket)) {
        return refuse(REFUSAL_OPERATOR_MISSING, position);
    }
    if (startsWith(c, isClosingBracket) && opening == END_OF_LINE) {
        return refuse(REFUSAL_UNOPENED_BRACKET, position);
    }
    if (startsWith(c, isClosingBracket)) return refuse(REFUSAL_MISMATCHED_BRACKETS, position);
    return refuse(REFUSAL_UNKNOWN_CHARACTER, position);
}

// The result of `left op right`, the operator at `at`, in 64 bits.
bool combine(Value left, int32_t op, Value right, int32_t at, Value* result) {
    int64_t number = 0;
    bool overflow = op == '+'   ? __builtin_add_overflow(left.number, right.number, &number)
                    : op == '-' ? __builtin_sub_overflow(left.number, right.number, &number)
                                : __builtin_mul_overflow(left.number, right.number, &number);
    if (overflow) return refuse(REFUSAL_BEYOND_64_BITS, at);
    *result = Value{number, at};
    return true;
}

// A quotient, truncated toward zero, is exact only when both operands are
// what the evaluator holds in 32 bits.
bool divide(Value left, Value right, int32_t at, Value* result) {
    if (right.number == 0) return refuse(REFUSAL_DIVISION_BY_ZERO, at);
    if (!fits32(left.number) || !fits32(right.number)) return refuse(REFUSAL_QUOTIENT_TOO_WIDE, at);
    *result = Value{left.number / right.number, at};
    return true;
}

bool expression(Value* value);

// number: a run of digits.
bool number(Value* value) {
    int32_t start = position;
    if (!countToken(start)) return false;
    int64_t number = 0;
    for (; position < lineLength && isDigit(line[position]); position++) {
        if (__builtin_mul_overflow(number, 10, &number) ||
            __builtin_add_overflow(number, line[position] - '0', &number)) {
            return refuse(REFUSAL_BEYOND_64_BITS, start);
        }
    }
    *value = Value{number, start};
    return true;
}

// factor: an expression in brackets of one kind, not empty.
bool bracketed(Value* value) {
    int32_t opening = position;
    int32_t kind = line[position];
    position++;
    if (!countToken(opening)) return false;
    if (startsWith(nextToken(), isClosingBracket)) return refuse(REFUSAL_EMPTY_BRACKETS, opening);
    // Called right after the bracket, blanks not skipped: "( -5)" has no leading minus.
    position = opening + 1;
    if (!expression(value)) return false;
    int32_t c = nextToken();
    if (c != closingOf(kind)) return refuseAfterOperand(c, opening);
    position++;
    return countToken(position - 1);
}

// factor: a number or an expression in brackets.
bool factor(Value* value) {
    int32_t c = nextToken();
    if (startsWith(c, isDigit)) return number(value);
    if (startsWith(c, isOpeningBracket)) return bracketed(value);
    return refuseMissingOperand(c);
}

// term: factors joined by '*' and '/', from left to right.
bool term(Value* value) {
    Value left;
    if (!factor(&left)) return false;
    for (int32_t op = nextToken(); op == '*' || op == '/'; op = nextToken()) {
        int32_t at = position;
        position++;
        Value right;
        if (!countToken(at) || !factor(&right)) return false;
        bool made = op == '*' ? combine(left, op, right, at, &left) : divide(left, right, at, &left);
        if (!made) return false;
    }
    *value = left;
    return true;
}

// expression: terms joined by '+' and '-', from left to right. Called with
// `position` right at the start of the line or right after an opening
// bracket, where a '-' stands for "0-".
bool expression(Value* value) {
    Value left;
    if (position < lineLength && line[position] == '-') {
        int32_t minus = position;
        position++;
        Value right;
        // The inserted 0, then the '-'.
        if (!countToken(minus) || !countToken(minus) || !term(&right) ||
            !combine(Value{0, minus}, '-', right, minus, &left)) {
            return false;
        }
    } else if (!term(&left)) {
        return false;
    }
    for (int32_t op = nextToken(); op == '+' || op == '-'; op = nextToken()) {
        int32_t at = position;
        position++;
        Value right;
        if (!countToken(at) || !term(&right) || !combine(left, op, right, at, &left)) {
            return false;
        }
    }
    *value = left;
    return true;
}

}  // namespace

LineCheck checkLine(const char* text, int32_t length, bool cut) {
    if (cut) return LineCheck{REFUSAL_LINE_CUT, length, 0};
    line = reinterpret_cast<const unsigned char*>(text);
    lineLength = length;
    position = 0;
    tokensCounted = 0;
    if (nextToken() == END_OF_LINE) return LineCheck{REFUSAL_EMPTY, 0, 0};
    position = 0;
    Value value;
    if (!expression(&value)) return verdict;
    int32_t c = nextToken();
    if (c != END_OF_LINE) {
        refuseAfterOperand(c, END_OF_LINE);
        return verdict;
    }
    if (!fits32(value.number)) return LineCheck{REFUSAL_RESULT_TOO_WIDE, value.madeAt, 0};
    return LineCheck{REFUSAL_NONE, length, value.number};
}
