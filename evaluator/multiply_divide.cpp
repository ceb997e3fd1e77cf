#include "evaluator/multiply_divide.h"

#include <stdio.h>

#include "common/messages.h"

void reportDivisionByZero() { fputs(NOTICE_DIVIDE_BY_ZERO, stdout); }

void reportRemainder() { fputs(NOTICE_REMAINDER, stdout); }
