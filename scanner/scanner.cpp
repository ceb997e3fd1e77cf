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

void appendNumber(int32_t value) { appendToken(Token{TOKEN_NUMBER, value, NO_SYMBOL}); }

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

// Most of the buffer is the zero bytes after a short line; they contribute
// nothing, and the scan steps over them a word at a time.
constexpr int32_t ZERO_RUN = 8;
static_assert(sizeof(uint64_t) == ZERO_RUN, "a zero run is read as one 64-bit word");

bool isZeroRun(const unsigned char* bytes) {
    uint64_t word;
    memcpy(&word, bytes, sizeof word);
    return word == 0;
}

// Classifies one byte on its own, knowing only its neighbours. Every byte not
// listed (blanks, letters, zero bytes, GBK bytes) is dropped.
void scanByte(unsigned char c, bool prevIsDigit, unsigned char next) {
    switch (c) {
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            scanDigit(c, prevIsDigit, isDigit(next));
            break;
        case '+': case '-': case '*': case '/': case ')':
            appendOperator(static_cast<char>(c));
            break;
        case ']': case '}':
            appendOperator(')');
            break;
        case '(': case '[': case '{':
            appendOperator('(');
            if (next == '-') appendNumber(0);  // "(-5" means "(0-5"
            break;
        default:
            break;
    }
}

}  // namespace

int32_t scanExpression() {
    clearTables();
    const unsigned char* line = reinterpret_cast<const unsigned char*>(inputLine);
    if (line[0] == '-') appendNumber(0);  // "-5" means "0-5"
    // All MAX_LINE bytes, not only those before the first zero byte: text after
    // a zero byte inside the line is part of the expression.
    bool prevIsDigit = false;  // before the first byte there is none
    for (int32_t p = 0; p < MAX_LINE;) {
        unsigned char c = line[p];
        if (c == 0 && p + ZERO_RUN <= MAX_LINE && isZeroRun(line + p)) {
            prevIsDigit = false;
            p += ZERO_RUN;
            continue;
        }
        // Past the buffer's end there is no next byte; 0 stands for it, which
        // is neither a digit nor '-'.
        scanByte(c, prevIsDigit, p + 1 < MAX_LINE ? line[p + 1] : 0);
        prevIsDigit = isDigit(c);
        p++;
    }
    return tokenCount;
}
