// The evaluator over the shared tables: for each line, the notices written
// while it is evaluated and the result left.
#include <string>

#include <gtest/gtest.h>

#include "common/tables.h"
#include "evaluator/evaluator.h"
#include "scanner/scanner.h"
#include "support/calculator.h"
#include "support/gbk.h"
#include "support/repeated.h"
#include "support/texts.h"

namespace {

struct EvaluationCase {
    std::string line;
    std::string notices;  // UTF-8 here, compared as GBK
    int32_t result;
};

void expectEvaluations(const EvaluationCase* first, const EvaluationCase* last) {
    for (const EvaluationCase* c = first; c != last; c++) {
        SCOPED_TRACE("line: " + c->line);
        Evaluation evaluation = evaluateLine(c->line);
        EXPECT_EQ(evaluation.written, gbk(c->notices));
        EXPECT_EQ(evaluation.result, c->result);
    }
}

TEST(Evaluator, AddsAndSubtractsFromLeftToRight) {
    const EvaluationCase cases[] = {
        {"5", "", 5},
        {"1+2", "", 3},
        {"10-2-3", "", 5},
        {"2-5", "", -3},
        {"1-2+3-4+5", "", 3},
        {"1-2-3-4-5-6-7-8-9-10", "", -53},
        {"-5+3", "", -2},
        {"- 1 - 2", "", -3},
        {"100+0-100", "", 0},
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

TEST(Evaluator, WrapsSumsAndDifferencesModulo2To32) {
    const EvaluationCase cases[] = {
        {"2147483647+1", "", -2147483647 - 1},
        {"-2147483648", "", -2147483647 - 1},  // 0 - (2^31 read as -2^31)
        {"0-2147483647-2", "", 2147483647},
        {"4294967295+4294967295", "", -2},
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

TEST(Evaluator, ReportsBrokenChainsAndCarriesOn) {
    const EvaluationCase cases[] = {
        {"", MISS, 0},
        {"+", "", 0},  // a single entry is never reduced, whatever its kind
        {"(", "", 0},
        {"+5", MISS, 0},
        {"5+", MISS, 0},
        {"12 34", MISS, 0},
        {"+1+2", MISS, 0},
        {"(1+2", MISS + MISS, 0},
        {"5+(1+2", MISS + MISS, 5},  // the stack keeps 5 and '+'
        {"1+(2+3+4", MISS + MISS, 1},  // the failed window takes ( 2 + 7 with it
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

TEST(Evaluator, TakesTheLastCombinedValueWhereNumbersStandSideBySide) {
    const EvaluationCase cases[] = {
        {"1 2 3", "", 0},
        {"1 2 3+4+5", "", 9},
        {"1+2+", MISS, 0},
        {"+5+", "", 0},
        {"1 2 3 4 5", "", 0},
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

constexpr int32_t INT32_LOWEST = -2147483647 - 1;

TEST(Evaluator, MultipliesAndDividesBeforeAddingAndSubtracting) {
    const EvaluationCase cases[] = {
        {"2*3*4", "", 24},
        {"1+2*3-4/2", "", 5},
        {"6/3", "", 2},
        {"7/2", REMAINDER, 3},
        {"-7/2", REMAINDER, -3},  // 0 - 7 / 2: truncated toward zero
        {"100/7/2", REMAINDER, 7},
        {"100/3/3", REMAINDER, 11},  // 33/3 leaves no remainder
        {"8/2*(1+1)", "", 8},
        {"2*(3+4)*5", "", 70},
        {"2*(3*(4))", "", 24},  // every closing bracket runs its own deferred check
        {"2*((3))", "", 6},
        {"9/(2)", "", 4},  // a division after a bracket drops its remainder silently
        {"(9)/2", REMAINDER, 4},
        {"(0-9)/2", REMAINDER, -4},
        {"2*", "", 0},  // the cleared entry after the last token is the number 0
        {"65536*65536", "", 0},
        {"46341*46341", "", -2147479015},
        {"(0-65536)*(65536)", "", 0},
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

TEST(Evaluator, DividesByZeroWithANoticeAndAQuotientOf0) {
    const EvaluationCase cases[] = {
        {"7/0", DIVIDE_BY_ZERO, 0},
        {"7/", DIVIDE_BY_ZERO, 0},
        {"1+8/0*5", DIVIDE_BY_ZERO, 1},
        {"9/(1-1)", DIVIDE_BY_ZERO, 0},
        {"2/()", MISS + DIVIDE_BY_ZERO, 0},  // the '(' left by the notice has the value 0
        {"5/0/0", DIVIDE_BY_ZERO + DIVIDE_BY_ZERO, 0},
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

TEST(Evaluator, WrapsTheOneQuotientThat32BitsCannotHold) {
    // 2147483648 reads as -2^31 and 4294967295 as -1.
    const EvaluationCase cases[] = {
        {"2147483648/4294967295", "", INT32_LOWEST},
        {"2147483648/(0-1)", "", INT32_LOWEST},
        {"(0-2147483647-1)/(4294967295)", "", INT32_LOWEST},
        {"2147483648/(0-2)", "", 1073741824},
        {"7/4294967295", "", -7},
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

TEST(Evaluator, ReducesBracketsOfAnyKindAndDepth) {
    const EvaluationCase cases[] = {
        {"(5)", "", 5},
        {"((1+2))", "", 3},
        {"(1+2+3)", "", 6},
        {"(1-2+3)", "", 2},
        {"(1-2-3-4-5)", "", -13},
        {"[1+2]*{3-1}", "", 6},
        {"{1+2]", "", 3},
        {"1-(2-3)", "", 2},
        {"(-(-3))", "", 3},
        {"-5+(-2)", "", -7},
        {"-3*[2+1]", "", -9},
        {"2*(1-2-3)+1", "", -7},
        {"((((((((((7))))))))))", "", 7},
        {"10-(2*(3-(4/(5-3))))", "", 8},
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

TEST(Evaluator, ReportsBrokenBracketsAndCarriesOn) {
    const EvaluationCase cases[] = {
        {"()", MISS, 0},
        {"2*()+5", MISS, 5},  // the '*' takes the '(' left behind as its 0
        {"(+)", MISS, 0},
        {"(+1)", MISS, 0},
        {"(+1+2)", MISS, 0},
        {"(1+2+)", MISS, 0},
        {"(+1+)", "", 0},
        {"(1 2 3)", "", 0},
        {"(1 2 3+4+5)", "", 9},
        {"(2*3", MISS, 0},
        {"(2*3+4", MISS + MISS, 0},
        {"2*-3", MISS, 0},
        // No '(' anywhere: nothing is popped and the walk goes on.
        {"1+2)", MISS, 3},
        {"(1+2))", MISS, 3},
        {")5", MISS, 5},
        {"3+(*(5)+1)", MISS, 4},
        // No left operand for a leading '*' or '/'.
        {"*5", MISS, 0},
        {"/5+1", MISS, 0},
        {"*(5)", MISS, 0},
    };
    expectEvaluations(std::begin(cases), std::end(cases));
}

TEST(Evaluator, GivesAMultiplicationInTheLastEntryOfAFullTableTheRightOperand0) {
    // "-" and 254 times "1+" then "5*": 511 bytes and exactly 512 tokens,
    // the last of them the '*'.
    const std::string line = "-" + repeated("1+", 254) + "5*";
    Evaluation evaluation = evaluateLine(line);
    ASSERT_EQ(tokenCount, MAX_TOKENS);
    EXPECT_EQ(evaluation.written, "");
    EXPECT_EQ(evaluation.result, 252);  // 0 - 1 + 253 ones + 5*0
}

TEST(Evaluator, NeverChangesTheTokenTable) {
    Evaluation evaluation = evaluateLine("1+2 3-(4");
    EXPECT_EQ(evaluation.tokens, "1 + 2 3 - ( 4");
    evaluateTokens();
    EXPECT_EQ(tokenTableText(), "1 + 2 3 - ( 4");
}

TEST(Evaluator, StartsFromAClearedStackWhateverItFinds) {
    // Each evaluation clears the stack itself: a stack left full of entries,
    // with any count, changes neither the notices nor the result, the slots
    // above the top end cleared, and the token table beside the stack is
    // left as the scan made it.
    const EvaluationCase cases[] = {
        {"1-2+3-4+5", "", 3},
        {"5+(1+2", MISS + MISS, 5},
        {"2*()+5", MISS, 5},
        {")5", MISS, 5},  // a '(' left on the stack would take this ')'
        {"*5", MISS, 0},  // and a number left there would be this '*''s left operand
        {longestKeptLine(), "", 256},
    };
    for (int32_t count : {-7, 0, 1, MAX_STACK / 2, MAX_STACK, MAX_STACK + 9}) {
        for (const EvaluationCase& c : cases) {
            SCOPED_TRACE("stack count before: " + std::to_string(count) + ", line: " + c.line);
            setInputLine(c.line);
            scanExpression();
            const std::string scanned = tokenTableText();
            for (int32_t i = 0; i < MAX_STACK; i++) {
                stack[i] = i % 2 == 0 ? Token{TOKEN_OPERATOR, 0, '('} : Token{TOKEN_NUMBER, 3, 0};
            }
            stackCount = count;
            Evaluation evaluation = evaluateLine(c.line);
            EXPECT_EQ(evaluation.written, gbk(c.notices));
            EXPECT_EQ(evaluation.result, c.result);
            EXPECT_EQ(evaluation.tokens, scanned);
            ASSERT_GE(stackCount, 0);
            ASSERT_LE(stackCount, MAX_STACK);
            for (int32_t i = stackCount; i < MAX_STACK; i++) {
                ASSERT_EQ(stack[i].kind | stack[i].value | stack[i].symbol, 0) << "slot " << i;
            }
        }
    }
}

// The record holds every notice of a line, in the order given, however many:
// a record that ran out of room would lose the last ones.
TEST(Evaluator, RecordsEveryNoticeOfTheWorstLinesInOrder) {
    struct NoticeCase {
        std::string line;
        std::string notices;
    };
    // "/()" finds no bracket content, then divides by the '(' left behind;
    // a ')' with no '(' says so on its own, one notice a byte, and the empty
    // stack it leaves says so once more at the end of input: the most
    // notices of any line found.
    const std::string emptyDivision = MISS + DIVIDE_BY_ZERO;
    const NoticeCase cases[] = {
        {std::string(511, ')'), repeated(MISS, 512)},
        {"1" + repeated("/()", 170), repeated(emptyDivision, 170)},
        // Every kind of notice: 614 tokens, of which the table keeps 512,
        // ending in 69 times "( 0 -"; at the end of input the first window
        // of that chain breaks.
        {"1" + repeated("/()", 100) + "+7/2" + repeated("(-", 103),
         TOO_LONG + repeated(emptyDivision, 100) + REMAINDER + MISS + MISS},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE("line: " + c.line);
        ASSERT_LE(c.line.size(), 511u);
        EXPECT_EQ(evaluateLine(c.line).written, gbk(c.notices));
    }
}

}  // namespace
