// The check of a line given as arguments: every refusal and the byte it points
// at, and every form it accepts with its exact value.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "scanner/checker.h"
#include "support/gbk.h"
#include "support/repeated.h"

namespace {

LineCheck check(const std::string& line, bool cut = false) {
    return checkLine(line.data(), static_cast<int32_t>(line.size()), cut);
}

struct AcceptedCase {
    std::string line;
    int64_t value;
};

TEST(Checker, AcceptsEveryFormOfTheGrammar) {
    const AcceptedCase cases[] = {
        {"42", 42},
        {"007", 7},
        {"1-2+3-4+5", 3},
        {"2*3+4*5", 26},
        {"2+3*4", 14},
        {"20/3/2", 3},
        {"-7/2", -3},  // truncated toward zero
        {"(1+2)*[3-4]", -3},
        {"{2}*(3)", 6},
        {"((((5))))", 5},
        {"-5+3", -2},
        {"-(2)*3", -6},
        {"(-5)", -5},
        {"[-1]*{-2}", 2},
        {"- 5", -5},  // the leading minus may be followed by blanks
        {" 1 +\t2 ", 3},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        // On the way a value may leave 32 bits: wrapping sums and products
        // still give the exact value when it fits.
        {"2147483648-1", 2147483647},
        {"65536*65536-4294967296+5", 5},
        {"(-2147483647-1)/(-1)-1", 2147483647},
        {"7/2", 3},
        {"9/(2)", 4},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.line);
        LineCheck verdict = check(c.line);
        EXPECT_EQ(verdict.refusal, REFUSAL_NONE);
        EXPECT_EQ(verdict.at, static_cast<int32_t>(c.line.size()));
        EXPECT_EQ(verdict.value, c.value);
    }
}

struct RefusedCase {
    std::string line;
    Refusal refusal;
    int32_t at;
};

TEST(Checker, RefusesWhatIsNoExpressionAndSaysWhere) {
    const std::string fullWidthOne = gbk("１");
    const RefusedCase cases[] = {
        {"", REFUSAL_EMPTY, 0},
        {" \t ", REFUSAL_EMPTY, 0},
        {"1a", REFUSAL_UNKNOWN_CHARACTER, 1},
        {"1.5", REFUSAL_UNKNOWN_CHARACTER, 1},
        {"50%", REFUSAL_UNKNOWN_CHARACTER, 2},
        {"x", REFUSAL_UNKNOWN_CHARACTER, 0},
        {"2*x", REFUSAL_UNKNOWN_CHARACTER, 2},
        {"1=1", REFUSAL_UNKNOWN_CHARACTER, 1},
        {"1\n", REFUSAL_UNKNOWN_CHARACTER, 1},
        {std::string("1\0", 2), REFUSAL_UNKNOWN_CHARACTER, 1},
        {fullWidthOne + "+" + gbk("２"), REFUSAL_UNKNOWN_CHARACTER, 0},
        {"3*" + gbk("（1+2）"), REFUSAL_UNKNOWN_CHARACTER, 2},
        // A second byte that is a bracket's code stays inside its character.
        {"1+" + gbk("乕"), REFUSAL_UNKNOWN_CHARACTER, 2},
        {"2 file 3", REFUSAL_UNKNOWN_CHARACTER, 2},
        {"1 2 3", REFUSAL_NUMBERS_SIDE_BY_SIDE, 2},
        {"5 7 9", REFUSAL_NUMBERS_SIDE_BY_SIDE, 2},
        {"(1 2)", REFUSAL_NUMBERS_SIDE_BY_SIDE, 3},
        {"2(3)", REFUSAL_OPERATOR_MISSING, 1},
        {"(1)2", REFUSAL_OPERATOR_MISSING, 3},
        {"(1) (2)", REFUSAL_OPERATOR_MISSING, 4},
        {"2*", REFUSAL_OPERAND_MISSING, 2},
        {"+", REFUSAL_OPERAND_MISSING, 0},
        {"+1", REFUSAL_OPERAND_MISSING, 0},
        {"**", REFUSAL_OPERAND_MISSING, 0},
        {"2**3", REFUSAL_OPERAND_MISSING, 2},
        {"-", REFUSAL_OPERAND_MISSING, 1},
        {"--help", REFUSAL_OPERAND_MISSING, 1},
        {"1 --", REFUSAL_OPERAND_MISSING, 3},
        {"6*-2", REFUSAL_OPERAND_MISSING, 2},
        {"7/-1", REFUSAL_OPERAND_MISSING, 2},
        // Only a '-' that is the line's first byte, or right after an opening
        // bracket, stands for "0-".
        {" -5", REFUSAL_OPERAND_MISSING, 1},
        {"( -5)", REFUSAL_OPERAND_MISSING, 2},
        {"(-)", REFUSAL_OPERAND_MISSING, 2},
        {"(1+)", REFUSAL_OPERAND_MISSING, 3},
        {"()", REFUSAL_EMPTY_BRACKETS, 0},
        {"2*( )+5", REFUSAL_EMPTY_BRACKETS, 2},
        {"(1", REFUSAL_UNCLOSED_BRACKET, 0},
        {"((1+2)", REFUSAL_UNCLOSED_BRACKET, 0},
        {"(1+(2", REFUSAL_UNCLOSED_BRACKET, 3},
        {"(", REFUSAL_OPERAND_MISSING, 1},
        {"1)", REFUSAL_UNOPENED_BRACKET, 1},
        {"(1))", REFUSAL_UNOPENED_BRACKET, 3},
        {")", REFUSAL_OPERAND_MISSING, 0},
        {"(1+2]", REFUSAL_MISMATCHED_BRACKETS, 4},
        {"{1+2)", REFUSAL_MISMATCHED_BRACKETS, 4},
        {"[(1])", REFUSAL_MISMATCHED_BRACKETS, 3},
        {"7/0", REFUSAL_DIVISION_BY_ZERO, 1},
        {"1+7/(3-3)", REFUSAL_DIVISION_BY_ZERO, 3},
        {"4294967296/0", REFUSAL_DIVISION_BY_ZERO, 10},
        {"4294967296/2", REFUSAL_QUOTIENT_TOO_WIDE, 10},
        {"2/4294967296", REFUSAL_QUOTIENT_TOO_WIDE, 1},
        {"(-2147483647-1)/(-1)/2", REFUSAL_QUOTIENT_TOO_WIDE, 20},
        {"2147483648", REFUSAL_RESULT_TOO_WIDE, 0},
        {"99999999999", REFUSAL_RESULT_TOO_WIDE, 0},
        {"2147483647+1", REFUSAL_RESULT_TOO_WIDE, 10},
        {"65536*65536", REFUSAL_RESULT_TOO_WIDE, 5},
        {"(1+2147483647)", REFUSAL_RESULT_TOO_WIDE, 2},
        {"-2147483649", REFUSAL_RESULT_TOO_WIDE, 0},
        {"(-2147483647-1)/(-1)", REFUSAL_RESULT_TOO_WIDE, 15},
        {"9223372036854775807", REFUSAL_RESULT_TOO_WIDE, 0},
        {"9223372036854775808", REFUSAL_BEYOND_64_BITS, 0},
        {"1+99999999999999999999", REFUSAL_BEYOND_64_BITS, 2},
        {"4294967296*4294967296", REFUSAL_BEYOND_64_BITS, 10},
        {"9223372036854775807+1-2", REFUSAL_BEYOND_64_BITS, 19},
        // The first fault from the left decides.
        {"7/0+x", REFUSAL_DIVISION_BY_ZERO, 1},
        {"x+7/0", REFUSAL_UNKNOWN_CHARACTER, 0},
        {"(1 2", REFUSAL_NUMBERS_SIDE_BY_SIDE, 3},
        {"1)+(", REFUSAL_UNOPENED_BRACKET, 1},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(shownBytes(c.line));
        LineCheck verdict = check(c.line);
        EXPECT_EQ(verdict.refusal, c.refusal);
        EXPECT_EQ(verdict.at, c.at);
    }
}

TEST(Checker, RefusesACutLineAtItsEndBeforeAnythingElse) {
    for (const std::string& line : {std::string("1+2"), std::string("1 2"), std::string("")}) {
        SCOPED_TRACE(line);
        LineCheck verdict = check(line, true);
        EXPECT_EQ(verdict.refusal, REFUSAL_LINE_CUT);
        EXPECT_EQ(verdict.at, static_cast<int32_t>(line.size()));
    }
}

TEST(Checker, CountsTokensAsTheScannerDoes) {
    // 1+1+...+1: 511 tokens fit, and a 512th; the 513th is left out.
    const std::string fits = "1" + repeated("+1", 255);
    EXPECT_EQ(check(fits).refusal, REFUSAL_NONE);
    EXPECT_EQ(check(fits + "+").refusal, REFUSAL_OPERAND_MISSING);
    const RefusedCase cases[] = {
        {fits + "+1", REFUSAL_TOO_MANY_TOKENS, 512},
        // Each "(-" is three tokens, the 0 inserted before the '-' among them:
        // 170 of them, the 1 and one ')' fill the table, 511 bytes in all.
        {repeated("(-", 170) + "1" + repeated(")", 170), REFUSAL_TOO_MANY_TOKENS, 342},
        // Four tokens and 169 times "(-" leave room for one '(' more: its 0
        // is the 513th, counted at the '-' after it.
        {"1+1*" + repeated("(-", 170) + "1" + repeated(")", 170), REFUSAL_TOO_MANY_TOKENS, 343},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.at);
        LineCheck verdict = check(c.line);
        EXPECT_EQ(verdict.refusal, c.refusal);
        EXPECT_EQ(verdict.at, c.at);
    }
}

}  // namespace
