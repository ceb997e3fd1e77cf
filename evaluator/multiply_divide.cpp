#include "multiply_divide.h"

#include "messages.h"
#include "tables.h"

void reportDivisionByZero() { recordNotice(NOTICE_DIVIDE_BY_ZERO); }

void reportRemainder() { recordNotice(NOTICE_REMAINDER); }
