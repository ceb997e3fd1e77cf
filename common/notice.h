// What the scanner and the evaluator have to say, recorded as a kind: the
// core writes nothing, and the front end writes each kind as its text.
#pragma once

#include <stdint.h>

// ORDER: NOTICE_TEXTS in common/messages.h, one text for each.
enum NoticeKind : int32_t {
    NOTICE_MALFORMED,       // a malformed expression
    NOTICE_REMAINDER,       // a division by a number dropped a remainder
    NOTICE_TOO_LONG,        // the expression was too long and has been cut
    NOTICE_DIVIDE_BY_ZERO,  // a division by 0, whose quotient is taken as 0
    NOTICE_KINDS,           // how many kinds there are
};
