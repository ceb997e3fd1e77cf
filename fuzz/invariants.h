// What must hold after any scan and evaluation, whatever the line: checked by
// every fuzz target, so that a broken invariant is a finding like a crash.
#pragma once

#include <stdlib.h>

#include "common/tables.h"

inline bool isCleared(const Token& entry) {
    return entry.kind == 0 && entry.value == 0 && entry.symbol == 0;
}

inline void checkTables() {
    if (tokenCount < 0 || tokenCount > MAX_TOKENS) abort();
    if (stackCount < 0 || stackCount > MAX_STACK) abort();
    for (int32_t i = tokenCount; i < MAX_TOKENS; i++) {
        if (!isCleared(tokens[i])) abort();
    }
    for (int32_t i = stackCount; i < MAX_STACK; i++) {
        if (!isCleared(stack[i])) abort();
    }
    // A full record may have refused a notice: MAX_NOTICES is meant never
    // to be reached.
    if (noticeCount < 0 || noticeCount >= MAX_NOTICES) abort();
}
