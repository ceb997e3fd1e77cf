/*
 * Turns the shared line buffer, token table and notice record into plain strings, so that a test
 * can compare a whole scan at once.
 */
#include "support/calculator.h"

#include <string.h>

#include "common/messages.h"
#include "common/tables.h"
#include "evaluator/evaluator.h"
#include "scanner/scanner.h"

std::string tokenTableText() {
    std::string text;
    for (int32_t i = 0; i < tokenCount; i++) {
        if (i > 0) text += ' ';
        if (tokens[i].kind == TOKEN_NUMBER) {
            text += std::to_string(tokens[i].value);
        } else {
            text += tokens[i].symbol;
        }
    }
    return text;
}

void setInputLine(const std::string& line) {
    memset(inputLine, 0, sizeof inputLine);
    // The last byte stays zero from the memset, however long the line is; what does not fit is
    // dropped silently.
    memcpy(inputLine, line.data(), std::min(line.size(), sizeof inputLine - 1));
}

std::string recordedNotices() {
    std::string text;
    for (int32_t i = 0; i < noticeCount; i++) text += NOTICE_TEXTS[notices[i]];
    return text;
}

Evaluation evaluateLine(const std::string& line) {
    setInputLine(line);
    Evaluation evaluation;
    scanExpression();
    evaluateTokens();
    // These strings are copies, because the next line's scan rewrites the token table and empties
    // the notice record.
    evaluation.written = recordedNotices();
    evaluation.tokens = tokenTableText();
    evaluation.result = result;
    return evaluation;
}
