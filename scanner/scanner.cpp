#include "scanner/scanner.h"

#include <string.h>

#include "common/messages.h"
#include "common/tables.h"
#include "common/wrap32.h"

namespace {

// Set once the table is full, so that the notice is recorded once a scan.
bool tokensDropped;

// Bytes are classed as unsigned values of the calculator's own: every byte
// from 0x80 up is data, never a digit, an operator or a bracket.
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The byte after `at`, the buffer ending at `end`; past the end there is
// none, which is neither a digit nor a '-'.
unsigned char byteAfter(const unsigned char* at, const unsigned char* end) {
    return at + 1 < end ? at[1] : 0;
}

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
    const unsigned char* line = reinterpret_cast<const unsigned char*>(inputLine);
    // "-5" means "0-5".
    if (line[0] == '-') appendNumber(0);
    // The digits of the number being read, wrapping as it grows.
    int32_t number = 0;
    // All MAX_LINE bytes, not only those before the first zero byte: text after
    // a zero byte inside the line is part of the expression.
    const unsigned char* end = line + MAX_LINE;
    for (const unsigned char* at = line; at < end; at++) {
        unsigned char c = *at;
        switch (c) {
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
                number = add32(mul32(number, 10), c - '0');
                if (!isDigit(byteAfter(at, end))) {
                    appendNumber(number);
                    number = 0;
                }
                break;
            case '(': case '[': case '{':
                appendOperator('(');
                // "(-5" means "(0-5".
                if (byteAfter(at, end) == '-') appendNumber(0);
                break;
            case ')': case ']': case '}':
                appendOperator(')');
                break;
            case '+': case '-': case '*': case '/':
                appendOperator(static_cast<char>(c));
                break;
            default:  // blanks, letters, zero bytes, the bytes of GBK characters
                break;
        }
    }
    return tokenCount;
}
