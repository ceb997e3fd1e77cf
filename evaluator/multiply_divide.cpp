/*
 * Turns the division outcomes that applyDivision detects into recorded notices.
 */
#include "evaluator/multiply_divide.h"

#include "common/messages.h"
#include "common/tables.h"

void reportDivisionByZero() { recordNotice(NOTICE_DIVIDE_BY_ZERO); }

void reportRemainder() { recordNotice(NOTICE_REMAINDER); }
