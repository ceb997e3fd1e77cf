#include "scanner/scanner.h"

#include <stddef.h>
#include <string.h>

#include "common/messages.h"
#include "common/tables.h"
#include "common/wrap32.h"

namespace {

// Set once the table is full, so that the notice is written only once a scan.
bool tokensDropped;

// What each byte yields, one entry per byte value: an operator's symbol,
// every bracket kind folded into '(' and ')'; a digit's value d, as d - 10,
// which is below 0; ZERO_BYTE for the zero byte, and DROPPED for every other
// byte (blanks, letters, GBK bytes). Zero bytes are dropped too; their entry
// of their own serves the search for runs of them. With each digit's value in
// its entry, the scan needs nothing of a byte but the byte's entry.
// The entries are signed, whatever char is.
constexpr signed char DROPPED = 0;
constexpr signed char ZERO_BYTE = 1;

static_assert('(' > ZERO_BYTE && '+' > ZERO_BYTE && '-' > ZERO_BYTE && '*' > ZERO_BYTE &&
                  '/' > ZERO_BYTE && ')' > ZERO_BYTE,
              "every operator symbol is above ZERO_BYTE and DROPPED");

// '(' is the one operator that looks at the byte after it, and the lowest
// symbol: one comparison tells every other operator from it, and from the
// entries of digits, zero bytes and dropped bytes.
static_assert('(' < ')' && '(' < '+' && '(' < '-' && '(' < '*' && '(' < '/',
              "'(' is the lowest operator symbol");
bool isOperatorButOpening(signed char symbol) { return symbol > '('; }

constexpr signed char digitEntry(int digit) { return static_cast<signed char>(digit - 10); }
bool isDigitEntry(signed char entry) { return entry < 0; }
int32_t digitValue(signed char entry) { return entry + 10; }

struct ByteSymbols {
    signed char of[256];
};

constexpr ByteSymbols makeByteSymbols() {
    ByteSymbols table = {};
    for (signed char& entry : table.of) entry = DROPPED;
    for (int c = '0'; c <= '9'; c++) table.of[c] = digitEntry(c - '0');
    table.of[0] = ZERO_BYTE;
    // Each byte of BYTES yields the symbol at the same place in SYMBOLS.
    constexpr char BYTES[] = "+-*/()[]{}";
    constexpr char SYMBOLS[] = "+-*/()()()";
    static_assert(sizeof BYTES == sizeof SYMBOLS, "one symbol per byte");
    for (int i = 0; BYTES[i] != 0; i++) {
        table.of[static_cast<unsigned char>(BYTES[i])] = static_cast<signed char>(SYMBOLS[i]);
    }
    return table;
}

constexpr ByteSymbols BYTE_SYMBOLS = makeByteSymbols();

// Byte classes are the calculator's own: every byte from 0x80 up is data, so a
// byte of a multi-byte character is never a digit.
static_assert(digitEntry(0) < 0 && digitEntry(9) < 0, "only a digit's entry is below 0");

void clearTables() {
    memset(tokens, 0, sizeof tokens);
    memset(stack, 0, sizeof stack);
    tokenCount = 0;
    stackCount = 0;
    tokensDropped = false;
    noticeCount = 0;
}

__attribute__((noinline)) void reportDroppedToken() {
    if (!tokensDropped) {
        tokensDropped = true;
        recordNotice(NOTICE_TOO_LONG);
    }
}

// Whether an append must first see that the table has room: see scanStretch.
enum RoomCheck { CHECK_ROOM, ROOM_KNOWN };

// The table is all-zero from `next` on, so a token is appended by writing its
// fields that are not zero: an operator's kind and symbol, a number's value.
// Once the table is full the token is dropped: the table is never written
// past its end. Each returns the free entry after what it appended.
template <RoomCheck check>
Token* appendOperator(Token* next, char symbol) {
    if (check == ROOM_KNOWN || next < tokens + MAX_TOKENS) {
        next->kind = TOKEN_OPERATOR;
        next->symbol = symbol;
        return next + 1;
    }
    reportDroppedToken();
    return next;
}

template <RoomCheck check>
Token* appendNumber(Token* next, int32_t value) {
    if (check == ROOM_KNOWN || next < tokens + MAX_TOKENS) {
        next->value = value;
        return next + 1;
    }
    reportDroppedToken();
    return next;
}

// Most of the buffer is the zero bytes after a short line; they contribute
// nothing, and the scan steps over them 32 bytes at a time.
constexpr int32_t ZERO_RUN = 32;
static_assert(4 * sizeof(uint64_t) == ZERO_RUN, "a zero run is read as four 64-bit words");

bool isZeroRun(const unsigned char* bytes) {
    uint64_t words[4];
    memcpy(words, bytes, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// The position in the line and in the token table as the scan goes.
struct Scan {
    const unsigned char* at;
    Token* next;
};

// Whether the scan must watch for the buffer's end inside a number and after
// a '(': see scanAll.
enum EndCheck { CHECK_END, END_KNOWN };

// Scans the bytes from scan->at up to `stop` (a number or a run of zeros
// begun before it may go on past it, up to `end`, the buffer's end).
template <RoomCheck check, EndCheck ends>
void scanStretch(Scan* scan, const unsigned char* stop, const unsigned char* end) {
    const unsigned char* at = scan->at;
    Token* next = scan->next;
    while (at < stop) {
        signed char symbol = BYTE_SYMBOLS.of[*at];
        if (isOperatorButOpening(symbol)) {
            next = appendOperator<check>(next, static_cast<char>(symbol));
            at++;
        } else if (symbol == '(') {
            next = appendOperator<check>(next, '(');
            // "(-5" means "(0-5"; past the buffer's end there is no '-'.
            if ((ends == END_KNOWN || end - at > 1) && at[1] == '-') next = appendNumber<check>(next, 0);
            at++;
        } else if (isDigitEntry(symbol)) {
            // A run of digits is one number, wrapping as it grows; it ends at
            // the first other byte or at the buffer's end. The value stays in
            // a register until the number is appended.
            int32_t value = digitValue(symbol);
            for (at++; (ends == END_KNOWN || at < end) && isDigitEntry(BYTE_SYMBOLS.of[*at]); at++) {
                value = add32(mul32(value, 10), digitValue(BYTE_SYMBOLS.of[*at]));
            }
            next = appendNumber<check>(next, value);
        } else if (symbol == ZERO_BYTE && end - at >= ZERO_RUN && isZeroRun(at)) {
            at += ZERO_RUN;
        } else {
            at++;
        }
    }
    scan->at = at;
    scan->next = next;
}

// A byte appends at most two tokens: an opening bracket appends itself and
// the 0 before a '-' after it, and every other byte at most one, a number one
// for all its digits. So a stretch of bytes half as long as the room left in
// the table cannot fill it, and its appends need not check for room: the room
// is checked once a stretch. Only the last entries of a table that a line
// fills are appended with a check each.
constexpr int32_t MOST_TOKENS_OF_A_BYTE = 2;

template <EndCheck ends>
void scanStretches(Scan* scan, const unsigned char* end) {
    while (scan->at < end) {
        ptrdiff_t stretch = (tokens + MAX_TOKENS - scan->next) / MOST_TOKENS_OF_A_BYTE;
        if (stretch == 0) {
            scanStretch<CHECK_ROOM, CHECK_END>(scan, end, end);
            return;
        }
        const unsigned char* stop = end - scan->at < stretch ? end : scan->at + stretch;
        scanStretch<ROOM_KNOWN, ends>(scan, stop, end);
    }
}

// A buffer whose last byte is neither a digit nor '(' (the front end always
// leaves a zero byte there) holds no number that runs up to its end, and no
// '(' without a byte after it: then the scan need not watch for the end
// inside a number or after a '('. That is checked here, once a scan.
void scanAll(Scan* scan, const unsigned char* end) {
    signed char last = BYTE_SYMBOLS.of[end[-1]];
    if (!isDigitEntry(last) && last != '(') {
        scanStretches<END_KNOWN>(scan, end);
    } else {
        scanStretches<CHECK_END>(scan, end);
    }
}

}  // namespace

int32_t scanExpression() {
    clearTables();
    const unsigned char* line = reinterpret_cast<const unsigned char*>(inputLine);
    Scan scan = {line, tokens};
    // "-5" means "0-5"; the table is empty yet.
    if (line[0] == '-') scan.next = appendNumber<ROOM_KNOWN>(scan.next, 0);
    // All MAX_LINE bytes, not only those before the first zero byte: text after
    // a zero byte inside the line is part of the expression.
    scanAll(&scan, line + MAX_LINE);
    tokenCount = static_cast<int32_t>(scan.next - tokens);
    return tokenCount;
}
