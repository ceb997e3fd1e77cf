#include "scanner/scanner.h"

#include <stdio.h>
#include <string.h>

#include "common/messages.h"
#include "common/tables.h"
#include "common/wrap32.h"

namespace {

// The running value of a number of two or more digits while it is read.
int32_t numberAccumulator;

// Set once the table is full, so that the notice is written only once a scan.
bool tokensDropped;

// Byte classes are the calculator's own: every byte from 0x80 up is data, so a
// byte of a multi-byte character is never a digit.
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool opensBracket(unsigned char c) { return c == '(' || c == '[' || c == '{'; }

bool closesBracket(unsigned char c) { return c == ')' || c == ']' || c == '}'; }

bool isArithmeticOperator(unsigned char c) {
    return c == '+' || c == '-' || c == '*' || c == '/';
}

void clearTables() {
    memset(tokens, 0, sizeof tokens);
    memset(stack, 0, sizeof stack);
    tokenCount = 0;
    stackCount = 0;
    numberAccumulator = 0;
    tokensDropped = false;
}

// Appends a token, or drops it once the table is full: the table is never
// written past its end.
void appendToken(Token token) {
    if (tokenCount < MAX_TOKENS) {
        tokens[tokenCount] = token;
        tokenCount++;
        return;
    }
    if (!tokensDropped) {
        tokensDropped = true;
        fputs(NOTICE_TOO_LONG, stdout);
    }
}

void appendNumber(int32_t value) { appendToken(Token{TOKEN_NUMBER, value, 0}); }

void appendOperator(char symbol) { appendToken(Token{TOKEN_OPERATOR, 0, symbol}); }

// One digit of a number: it either goes on into the accumulator or ends the
// number and appends it.
void scanDigit(unsigned char c, bool prevIsDigit, bool nextIsDigit) {
    int32_t digit = c - '0';
    int32_t value = prevIsDigit ? add32(mul32(numberAccumulator, 10), digit) : digit;
    if (nextIsDigit) {
        numberAccumulator = value;
        return;
    }
    appendNumber(value);
    numberAccumulator = 0;
}

// Classifies the byte at position p on its own, looking only at its neighbours.
void scanByte(int32_t p) {
    unsigned char c = static_cast<unsigned char>(inputLine[p]);
    bool prevIsDigit = p > 0 && isDigit(static_cast<unsigned char>(inputLine[p - 1]));
    bool hasNext = p + 1 < MAX_LINE;
    unsigned char next = hasNext ? static_cast<unsigned char>(inputLine[p + 1]) : 0;

    if (isDigit(c)) {
        scanDigit(c, prevIsDigit, hasNext && isDigit(next));
    } else if (isArithmeticOperator(c)) {
        appendOperator(static_cast<char>(c));
    } else if (closesBracket(c)) {
        appendOperator(')');
    } else if (opensBracket(c)) {
        appendOperator('(');
        if (hasNext && next == '-') appendNumber(0);  // "(-5" means "(0-5"
    }
    // Every other byte (blanks, letters, zero bytes, GBK bytes) is dropped.
}

}  // namespace

int32_t scanExpression() {
    clearTables();
    if (inputLine[0] == '-') appendNumber(0);  // "-5" means "0-5"
    // All MAX_LINE bytes, not only those before the first zero byte: text after
    // a zero byte inside the line is part of the expression.
    for (int32_t p = 0; p < MAX_LINE; p++) scanByte(p);
    return tokenCount;
}
