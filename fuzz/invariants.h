// What must hold after any scan and evaluation, whatever the line, and what
// GBK text the console hands out must be: checked by every fuzz target, so
// that a broken invariant is a finding like a crash.
#pragma once

#include <iconv.h>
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

// Aborts unless the GBK bytes are whole characters, every one of them.
inline void checkWholeGbk(const char* bytes, int32_t length) {
    static iconv_t checker = iconv_open("UTF-8", "GBK");
    if (checker == reinterpret_cast<iconv_t>(-1)) abort();
    char converted[MAX_LINE * 4];
    char* in = const_cast<char*>(bytes);
    size_t inLeft = static_cast<size_t>(length);
    char* out = converted;
    size_t outLeft = sizeof converted;
    iconv(checker, nullptr, nullptr, nullptr, nullptr);
    if (iconv(checker, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) abort();
}
