#include "scanner/scanner.h"

#include <string.h>

#include "common/byte_classes.h"
#include "common/notice.h"
#include "common/tables.h"
#include "common/wrap32.h"

namespace {

// Set once the table is full, so that the notice is recorded once a scan.
bool tokensDropped;

// The byte at `i` of the line, as the byte classes take it; past the
// buffer's end there is none, which is neither a digit nor a '-'.
unsigned char lineByte(int32_t i) { return i < MAX_LINE ? static_cast<unsigned char>(inputLine[i]) : 0; }

void startScan() {
    memset(tokens, 0, sizeof tokens);
    tokenCount = 0;
    tokensDropped = false;
    noticeCount = 0;
}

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
    // "-5" means "0-5".
    if (lineByte(0) == '-') appendNumber(0);
    // The digits of the number being read, wrapping as it grows.
    int32_t number = 0;
    // All MAX_LINE bytes, not only those before the first zero byte: text after
    // a zero byte inside the line is part of the expression.
    for (int32_t i = 0; i < MAX_LINE; i++) {
        unsigned char c = lineByte(i);
        if (isDigit(c)) {
            number = add32(mul32(number, 10), c - '0');
            if (!isDigit(lineByte(i + 1))) {
                appendNumber(number);
                number = 0;
            }
        } else if (isOpeningBracket(c)) {
            appendOperator('(');
            // "(-5" means "(0-5".
            if (lineByte(i + 1) == '-') appendNumber(0);
        } else if (isClosingBracket(c)) {
            appendOperator(')');
        } else if (isArithmeticOperator(c)) {
            appendOperator(static_cast<char>(c));
        }
        // Every other byte is dropped: blanks, letters, zero bytes, the bytes
        // of GBK characters.
    }
    return tokenCount;
}
