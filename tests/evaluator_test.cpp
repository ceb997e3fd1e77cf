// The evaluator over the shared tables: for each line, the notices written
// while it is evaluated and the result left.
#include <string>

#include <gtest/gtest.h>

#include "common/tables.h"
#include "evaluator/evaluator.h"
#include "support/calculator.h"
#include "support/gbk.h"

namespace {

struct EvaluationCase {
    std::string line;
    std::string notices;  // UTF-8 here, compared as GBK
    int32_t result;
};

const std::string MISS = "MISS BUG!\n";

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

TEST(Evaluator, NeverChangesTheTokenTable) {
    Evaluation evaluation = evaluateLine("1+2 3-(4");
    EXPECT_EQ(evaluation.tokens, "1 + 2 3 - ( 4");
    evaluateTokens();
    EXPECT_EQ(tokenTableText(), "1 + 2 3 - ( 4");
}

}  // namespace
