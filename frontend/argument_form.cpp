#include "frontend/argument_form.h"

#include <string.h>

#include "common/tables.h"
#include "console/console.h"
#include "evaluator/evaluator.h"
#include "frontend/catalogue.h"
#include "frontend/results_text.h"
#include "frontend/status.h"
#include "frontend/user_messages.h"
#include "scanner/checker.h"
#include "scanner/scanner.h"

namespace {

static_assert(MAX_LINE == 512 && MAX_TOKENS == 512, "the messages state the capacities");

// What each refusal says. ORDER: enum Refusal (scanner/checker.h).
constexpr const char* REFUSAL_MESSAGES[] = {
    nullptr,  // REFUSAL_NONE
    N_("the expression is longer than 511 bytes"),
    N_("the expression is empty"),
    N_("a character that is no part of an expression"),
    N_("two numbers side by side"),
    N_("an operator is missing"),
    N_("an operand is missing"),
    N_("an empty pair of brackets"),
    N_("a bracket that is never closed"),
    N_("a closing bracket that closes nothing"),
    N_("the brackets do not match"),
    N_("the expression has more than 512 numbers, operators and brackets"),
    N_("division by zero"),
    N_("an operand of a division does not fit in 32 bits"),
    N_("a value on the way does not fit in 64 bits"),
    N_("the value does not fit in 32 bits"),
};
static_assert(sizeof REFUSAL_MESSAGES / sizeof REFUSAL_MESSAGES[0] == REFUSAL_KINDS,
              "one message for each refusal");

// The value and its newline.
ResultsText valueText;

void refuse(const LineCheck& verdict, int32_t length) {
    const char* message = translated(REFUSAL_MESSAGES[verdict.refusal]);
    // An empty expression has nothing to point at.
    if (verdict.refusal == REFUSAL_EMPTY) {
        sayMessage(message);
    } else {
        sayRefusal(message, inputLine, length, verdict.at);
    }
}

}  // namespace

int computeArguments(int argc, char** argv, int endOfOptions) {
    startPlainConsole();
    bool lineCut = readConsoleArguments(argv, 1, argc, endOfOptions, inputLine, MAX_LINE);
    // The arguments hold no zero byte: the line ends at the first.
    int32_t length = static_cast<int32_t>(strlen(inputLine));
    LineCheck verdict = checkLine(inputLine, length, lineCut);
    if (verdict.refusal != REFUSAL_NONE) {
        refuse(verdict, length);
        return STATUS_REFUSED;
    }
    scanExpression();
    evaluateTokens();
    // The check refuses every line on which the evaluator says anything but
    // that a remainder was dropped, which leaves the value exact.
    for (int32_t i = 0; i < noticeCount; i++) sayMessage(translated(N_("a remainder was dropped")));
    appendNumber(&valueText, result);
    appendText(&valueText, "\n");
    writeConsoleText(valueText.bytes, valueText.length);
    return STATUS_SUCCESS;
}
