#include "scanner/scanner.h"

#include <string.h>

#include "common/messages.h"
#include "common/tables.h"
#include "common/wrap32.h"

namespace {

// Set once the table is full, so that the notice is recorded once a scan.
bool tokensDropped;

// Byte classes are the calculator's own, on unsigned bytes: every byte from
// 0x80 up is data, so a byte of a multi-byte character is never a digit.
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isOpeningBracket(unsigned char c) { return c == '(' || c == '[' || c == '{'; }
bool isClosingBracket(unsigned char c) { return c == ')' || c == ']' || c == '}'; }
bool isArithmeticOperator(unsigned char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

void startScan() {
    memset(tokens, 0, sizeof tokens);
    tokenCount = 0;
    tokensDropped = false;
    noticeCount = 0;
}

// However many tokens a line loses, it says so once.
static_assert(NOTICES_OF_A_SCAN == 1, "a scan records at most the one notice of a table that overflows");

// The table is never written past its end: once it is full, every further
// token is dropped.
void appendToken(const Token& token) {
    if (tokenCount < MAX_TOKENS) {
        tokens[tokenCount++] = token;
    } else if (!tokensDropped) {
        tokensDropped = true;
        recordNotice(NOTICE_TOO_LONG);
    }
}

void appendNumber(int32_t value) { appendToken(Token{TOKEN_NUMBER, value, NO_SYMBOL}); }

void appendOperator(char symbol) { appendToken(Token{TOKEN_OPERATOR, 0, symbol}); }

}  // namespace

int32_t scanExpression() {
    startScan();
    const unsigned char* line = reinterpret_cast<const unsigned char*>(inputLine);
    // "-5" means "0-5".
    if (line[0] == '-') appendNumber(0);
    // The digits of the number being read, wrapping as it grows.
    int32_t number = 0;
    // All MAX_LINE bytes, not only those before the first zero byte: text after
    // a zero byte inside the line is part of the expression.
    for (int32_t p = 0; p < MAX_LINE; p++) {
        unsigned char c = line[p];
        // Past the buffer's end there is neither a digit nor a '-'.
        unsigned char next = p + 1 < MAX_LINE ? line[p + 1] : 0;
        if (isDigit(c)) {
            number = add32(mul32(number, 10), c - '0');
            if (!isDigit(next)) {
                appendNumber(number);
                number = 0;
            }
        } else if (isOpeningBracket(c)) {
            appendOperator('(');
            // "(-5" means "(0-5".
            if (next == '-') appendNumber(0);
        } else if (isClosingBracket(c)) {
            appendOperator(')');
        } else if (isArithmeticOperator(c)) {
            appendOperator(static_cast<char>(c));
        }
    }
    return tokenCount;
}
