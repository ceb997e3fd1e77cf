// The scanner over the shared tables: what token table each line yields.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "common/tables.h"
#include "scanner/scanner.h"
#include "support/calculator.h"
#include "support/gbk.h"
#include "support/repeated.h"
#include "support/texts.h"

namespace {

struct ScanCase {
    std::string line;
    std::string tokens;  // one space between tokens
};

std::string describe(const std::string& line) { return "line: " + shownBytes(line); }

TEST(Scanner, TurnsLinesIntoTokenTables) {
    const ScanCase cases[] = {
        {"1-2+3-4+5", "1 - 2 + 3 - 4 + 5"},
        {"-5+3", "0 - 5 + 3"},
        {" -5", "- 5"},  // only the very first byte gets the inserted 0
        {"(-5)", "( 0 - 5 )"},
        {"( -5)", "( - 5 )"},
        {"[-1]*{-2}", "( 0 - 1 ) * ( 0 - 2 )"},
        {"{1+2]", "( 1 + 2 )"},  // bracket kinds are not matched
        {"12 34", "12 34"},
        {"1.5", "1 5"},
        {"007", "7"},
        {"3x", "3"},
        {"6*-2", "6 * - 2"},
        {"a=1,\t2;", "1 2"},
        {"", ""},
        {std::string("1+2\0+5", 6), "1 + 2 + 5"},  // bytes after a zero byte are scanned
        // 32-bit wrapping of long numbers
        {"2147483647", "2147483647"},
        {"2147483648", "-2147483648"},
        {"4294967297", "1"},
        {"99999999999", "1215752191"},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(describe(c.line));
        setInputLine(c.line);
        EXPECT_EQ(scanExpression(), tokenCount);
        EXPECT_EQ(tokenTableText(), c.tokens);
    }
}

TEST(Scanner, ClassifiesEveryByteOnItsOwn) {
    // No byte from 0x80 up is a digit or an operator; a GBK character whose
    // second byte is a bracket's code contributes that bracket.
    const ScanCase cases[] = {
        {gbk("一加二") + "1" + gbk("减") + "2", "1 2"},
        {gbk("乕") + "1+2" + gbk("乚"), "( 1 + 2 )"},  // 81 5b and 81 5d
        {gbk("亄") + "3" + gbk("亇"), "( 3 )"},        // 81 7b and 81 7d
        {"\xb1\xed" "7\xff" "8\x80", "7 8"},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(describe(c.line));
        setInputLine(c.line);
        scanExpression();
        EXPECT_EQ(tokenTableText(), c.tokens);
    }
}

TEST(Scanner, ReadsAllBytesOfTheBufferUpToItsEnd) {
    // Digits in the last bytes of the buffer end their number at the buffer's
    // end, with no terminating zero behind them.
    memset(inputLine, ' ', sizeof inputLine);
    memcpy(inputLine + MAX_LINE - 3, "-42", 3);
    scanExpression();
    EXPECT_EQ(tokenTableText(), "- 42");

    // Nothing after it, so no 0 is inserted; every opening bracket kind.
    for (char opening : {'(', '[', '{'}) {
        SCOPED_TRACE(std::string("last byte: ") + opening);
        memset(inputLine, ' ', sizeof inputLine);
        inputLine[MAX_LINE - 1] = opening;
        scanExpression();
        EXPECT_EQ(tokenTableText(), "(");
    }
}

TEST(Scanner, LeavesEveryEntryAfterTheLastTokenClearAndTheRecordFresh) {
    for (Token& entry : tokens) entry = Token{TOKEN_OPERATOR, 7, '*'};
    tokenCount = MAX_TOKENS;
    noticeCount = 0;
    recordNotice(NOTICE_MALFORMED);
    // The stack is the evaluator's: the scan leaves it as it finds it.
    for (Token& entry : stack) entry = Token{TOKEN_OPERATOR, 7, '*'};
    stackCount = 9;

    setInputLine("1+2");
    scanExpression();
    ASSERT_EQ(tokenCount, 3);
    for (int32_t i = tokenCount; i < MAX_TOKENS; i++) {
        EXPECT_EQ(tokens[i].kind | tokens[i].value | tokens[i].symbol, 0) << "entry " << i;
    }
    EXPECT_EQ(noticeCount, 0);
    EXPECT_EQ(stackCount, 9);
    for (int32_t i = 0; i < MAX_STACK; i++) {
        EXPECT_TRUE(stack[i].kind == TOKEN_OPERATOR && stack[i].value == 7 && stack[i].symbol == '*')
            << "slot " << i;
    }
}

TEST(Scanner, KeepsTheFirstTokensOfALineThatYieldsTooMany) {
    setInputLine(repeated("(-", 255));  // 765 tokens
    scanExpression();
    std::string written = recordedNotices();
    EXPECT_EQ(written, gbk(TOO_LONG));
    EXPECT_EQ(tokenCount, MAX_TOKENS);
    EXPECT_EQ(tokenTableText().substr(0, 11), "( 0 - ( 0 -");

    // The last entry takes an opening bracket; the 0 for the '-' after it is
    // the first token dropped.
    setInputLine("(-(-" + std::string(505, '+') + "(-");
    scanExpression();
    written = recordedNotices();
    EXPECT_EQ(written, gbk(TOO_LONG));
    EXPECT_EQ(tokenCount, MAX_TOKENS);
    EXPECT_EQ(tokens[MAX_TOKENS - 1].symbol, '(');

    // Exactly a full table is no overflow.
    setInputLine("-" + std::string(510, '+'));
    scanExpression();
    written = recordedNotices();
    EXPECT_EQ(written, "");
    EXPECT_EQ(tokenCount, MAX_TOKENS);
}

}  // namespace
